// Turns the binding schema files into the tables that the library registers at load. Checks every type
// reference and every binding's membership on the way, so that a mistake in a schema file fails the build.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The one exception type that main catches and turns into a message and exit code 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A copy is kept in the parsed definitions, so that errors found after parsing can still name the
// schema line they come from.
struct Where {
    std::string file;
    int line = 0;
    std::string text() const { return file + ":" + std::to_string(line); }
};

// Being noreturn, it can end a branch of a function that returns a value, as in mask or
// Resolver::named. The message reads like file:12: text.
[[noreturn]] void fail(const Where& at, const std::string& message) {
    throw Failure(at.text() + ": " + message);
}

// A type as written in a schema file, before lookup. The text "CampoCCe[] (X.Y)" gives name
// CampoCCe, array true and nameSpace X.Y. Resolver::resolve turns it into a Ref.
struct TypeExpr {
    std::string name;
    std::string nameSpace; // empty: resolve from the context
    bool array = false;
    bool nullable = false;
    Where at;
};

// refText prints the names from a list in this same order, so a new kind must be added in both
// places.
enum class Kind { Builtin, Enumeration, Array, Contract };
// The index goes into builtinNames or into the schema's enums, arrays or contracts, depending on
// kind. The tables are written in the same order as those vectors, so the index holds in the
// output too.
struct Ref {
    Kind kind = Kind::Builtin;
    int index = 0;
};

// The positions must agree with BuiltinIndex below, and they are written into the tables as the
// index of a built-in Ref. Inserting a name in the middle shifts the ones after it.
const std::vector<std::string> builtinNames = {"string",  "int",      "long",    "double",      "boolean",
                                               "decimal", "dateTime", "anyType", "unsignedByte"};
enum BuiltinIndex { String, Int, Long, Double, Boolean, Decimal, DateTime, AnyType, Byte };

struct EnumDef {
    std::string nameSpace, name;
    // Bit i is set when the binding at position i of Schema::bindings carries the type.
    unsigned mask = 0;
    std::vector<std::string> members;
    Where at;
};

struct ArrayDef {
    std::string nameSpace, name;
    unsigned mask = 0;
    bool stream = false;
    // Item and itemName stay unset until Generator::resolveTypes derives them from the array's
    // name.
    Ref item;
    std::string itemName;
    Where at;
};

struct FieldDef {
    std::string name;
    TypeExpr expr;
    Ref type;
    // Filled in by resolveTypes from the kind of contract and the field's type; the parser leaves
    // it 0.
    int flags = 0;
};

struct ContractDef {
    std::string nameSpace, name;
    unsigned mask = 0;
    bool required = false;
    std::vector<FieldDef> fields;
    Where at;
};

struct ParamDef {
    std::string name;
    TypeExpr expr;
    Ref type;
};

struct OperationDef {
    std::string name;
    TypeExpr result;
    // Position of the result in Schema::contracts, or -1 until resolveTypes has looked it up.
    int resultContract = -1;
    std::vector<ParamDef> params;
    Where at;
};

struct BindingDef {
    char letter = 0;
    std::string unit, interfaceName, guid;
    std::vector<OperationDef> operations;
    // Set by the interface directive. Generator::run refuses a binding that never got one.
    bool hasInterface = false;
};

// The parser appends to these vectors, and from then on their order is fixed, because both Ref
// indexes and mask bits are positions in them.
struct Schema {
    std::map<std::string, std::string> uris; // service, datacontract, arrays, message
    std::string encoding = "utf-8";
    std::vector<BindingDef> bindings;
    std::vector<EnumDef> enums;
    std::vector<ArrayDef> arrays;
    std::vector<ContractDef> contracts;
};

// Splits at white space, so a type and its namespace in parentheses need a blank between them and
// may contain none.
std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

// Reads line by line. A line that starts in the first column is a directive, and an indented one
// adds to the definition that the last directive opened. Successive files add to the same schema,
// so what one declares is known to those after it.
class Parser {
public:
    explicit Parser(Schema& schema) : m_schema(schema) {}

    void parseFile(const std::string& path) {
        std::ifstream in(path);
        if (!in)
            throw Failure(path + ": cannot be read");
        std::string line;
        Where at{path, 0};
        // Neither an open block nor a namespace carries over from the file before, so each file
        // has to declare its own.
        m_block = Block::None;
        m_nameSpace.clear();
        while (std::getline(in, line)) {
            ++at.line;
            // A # ends the line wherever it stands, even inside a value.
            if (const auto hash = line.find('#'); hash != std::string::npos)
                line.erase(hash);
            const auto t = tokens(line);
            if (t.empty())
                continue;
            // There is at least one token here, so line[0] exists. The cast is needed because
            // isspace is undefined for negative char values.
            if (std::isspace(static_cast<unsigned char>(line[0])))
                parseIndented(t, at);
            else
                parseDirective(t, at);
        }
    }

private:
    enum class Block { None, Contract, Enumeration, Operation };

    // With C as the first binding letter and M as the second, [CM] gives 1 | 2 = 3. Only letters
    // already declared are known, so the binding lines must be read before any type.
    unsigned mask(const std::string& token, const Where& at) {
        if (token.size() < 3 || token.front() != '[' || token.back() != ']')
            fail(at, "binding letters in brackets expected, not " + token);
        unsigned m = 0;
        for (char c : token.substr(1, token.size() - 2)) {
            bool found = false;
            for (size_t i = 0; i < m_schema.bindings.size(); ++i) {
                if (m_schema.bindings[i].letter == c) {
                    m |= 1u << i;
                    found = true;
                }
            }
            if (!found)
                fail(at, std::string("unknown binding letter ") + c);
        }
        return m;
    }

    TypeExpr typeExpr(const std::vector<std::string>& t, size_t from, const Where& at) {
        if (from >= t.size())
            fail(at, "type expected");
        TypeExpr e;
        e.at = at;
        std::string name = t[from];
        // The question mark is taken off before the brackets, so "int[]?" is read as a nullable
        // array, which resolve then refuses. A lone "?" or "[]" is kept as a name and fails at
        // lookup.
        if (name.size() > 1 && name.back() == '?') {
            e.nullable = true;
            name.pop_back();
        }
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
            e.array = true;
            name.erase(name.size() - 2);
        }
        e.name = name;
        if (from + 1 < t.size()) {
            const std::string& ns = t[from + 1];
            // The namespace must be the last token, so anything left over on the line is an error
            // and is not silently dropped.
            if (ns.size() < 3 || ns.front() != '(' || ns.back() != ')' || from + 2 != t.size())
                fail(at, "namespace in parentheses expected after the type");
            e.nameSpace = ns.substr(1, ns.size() - 2);
        }
        return e;
    }

    void needNameSpace(const Where& at) {
        if (m_nameSpace.empty())
            fail(at, "no namespace declared");
    }

    // The number of tokens is part of each match, so a known word with too few or too many
    // arguments ends at the last branch as an unreadable line.
    void parseDirective(const std::vector<std::string>& t, const Where& at) {
        const std::string& d = t[0];
        // A directive closes the block before it. Only contract, enum and operation open a new
        // one, so an indented line after any other directive is refused.
        m_block = Block::None;
        if (d == "uri" && t.size() == 3) {
            m_schema.uris[t[1]] = t[2];
        } else if (d == "encoding" && t.size() == 2) {
            m_schema.encoding = t[1];
        } else if (d == "binding" && t.size() == 5 && t[1].size() == 1) {
            m_schema.bindings.push_back(BindingDef{t[1][0], t[2], t[3], t[4], {}, false});
        } else if (d == "namespace" && t.size() == 2) {
            m_nameSpace = t[1];
        } else if (d == "contract" && (t.size() == 3 || (t.size() == 4 && t[3] == "required"))) {
            needNameSpace(at);
            m_schema.contracts.push_back(
                ContractDef{m_nameSpace, t[1], mask(t[2], at), t.size() == 4, {}, at});
            m_block = Block::Contract;
        } else if (d == "envelope" && t.size() >= 4) {
            // Short form for the reply wrapper: the five fields are fixed, in alphabetical order,
            // and only the type of Objeto comes from the line. No block is opened, so no further
            // fields can be added.
            needNameSpace(at);
            ContractDef c{m_nameSpace, t[1], mask(t[2], at), false, {}, at};
            auto field = [&](const char* name, const char* type) {
                // The generated fields take the position of the directive, so an error about one
                // of them points to the envelope line.
                c.fields.push_back(FieldDef{name, TypeExpr{type, "", false, false, at}, {}, 0});
            };
            field("CodigoMensagem", "int");
            field("DataRetorno", "string");
            field("Mensagem", "string");
            c.fields.push_back(FieldDef{"Objeto", typeExpr(t, 3, at), {}, 0});
            field("Status", "boolean");
            m_schema.contracts.push_back(std::move(c));
        } else if (d == "page" && t.size() >= 4) {
            needNameSpace(at);
            ContractDef c{m_nameSpace, t[1], mask(t[2], at), false, {}, at};
            // Short form for one page of a list, with the items and the total count. The type is
            // checked here because Itens must be written with brackets.
            TypeExpr items = typeExpr(t, 3, at);
            if (!items.array)
                fail(at, "the items of a page are an array");
            c.fields.push_back(FieldDef{"Itens", items, {}, 0});
            c.fields.push_back(
                FieldDef{"NumeroTotalDeRegistro", TypeExpr{"int", "", false, false, at}, {}, 0});
            m_schema.contracts.push_back(std::move(c));
        } else if ((d == "array" || d == "bytestream") && t.size() == 3) {
            needNameSpace(at);
            // The line names no item type; resolveTypes reads it out of the name. A bytestream
            // differs in that its item is a byte whatever its name.
            m_schema.arrays.push_back(
                ArrayDef{m_nameSpace, t[1], mask(t[2], at), d == "bytestream", {}, {}, at});
        } else if (d == "enum" && t.size() == 3) {
            needNameSpace(at);
            m_schema.enums.push_back(EnumDef{m_nameSpace, t[1], mask(t[2], at), {}, at});
            m_block = Block::Enumeration;
        } else if (d == "interface" && t.size() == 2) {
            m_binding = nullptr;
            for (auto& b : m_schema.bindings) {
                // The pointer goes into Schema::bindings, so it holds as long as no further
                // binding is appended. Binding lines therefore belong before the interfaces.
                if (b.interfaceName == t[1])
                    m_binding = &b;
            }
            if (!m_binding)
                fail(at, "interface " + t[1] + " belongs to no binding");
            m_binding->hasInterface = true;
        } else if (d == "operation" && t.size() == 4 && t[2] == "->") {
            if (!m_binding)
                fail(at, "operation outside an interface");
            m_binding->operations.push_back(OperationDef{t[1], typeExpr(t, 3, at), -1, {}, at});
            m_block = Block::Operation;
        } else {
            fail(at, "cannot read this line");
        }
    }

    // Calling back() needs no check, since a block is open only after its directive has appended
    // the definition.
    void parseIndented(const std::vector<std::string>& t, const Where& at) {
        switch (m_block) {
        case Block::Contract:
            m_schema.contracts.back().fields.push_back(FieldDef{t[0], typeExpr(t, 1, at), {}, 0});
            break;
        case Block::Enumeration:
            // An enumeration line may hold several members. Their order is kept and becomes their
            // order in the tables.
            for (const auto& m : t)
                m_schema.enums.back().members.push_back(m);
            break;
        case Block::Operation:
            m_binding->operations.back().params.push_back(ParamDef{t[0], typeExpr(t, 1, at), {}});
            break;
        case Block::None:
            fail(at, "indented line outside a block");
        }
    }

    Schema& m_schema;
    std::string m_nameSpace;
    Block m_block = Block::None;
    BindingDef* m_binding = nullptr;
};

// Turns type names into Refs. The indexes are built once, in the constructor, so it must be
// created after the last schema file has been parsed.
class Resolver {
public:
    explicit Resolver(Schema& s) : m_s(s) {
        for (size_t i = 0; i < s.contracts.size(); ++i)
            add(s.contracts[i].nameSpace, s.contracts[i].name, Ref{Kind::Contract, int(i)},
                s.contracts[i].at);
        for (size_t i = 0; i < s.enums.size(); ++i)
            add(s.enums[i].nameSpace, s.enums[i].name, Ref{Kind::Enumeration, int(i)}, s.enums[i].at);
        for (size_t i = 0; i < s.arrays.size(); ++i) {
            const std::string key = s.arrays[i].nameSpace + "|" + s.arrays[i].name;
            // Arrays have a map of their own, so a schema cannot name one directly: they are
            // reached through brackets, or as StreamBody.
            if (!m_arrays.emplace(key, int(i)).second)
                fail(s.arrays[i].at, "array declared twice: " + key);
        }
    }

    // The contract or enumeration of that name (no array), in nameSpace or, from context, in ctx.
    Ref named(const std::string& name, const std::string& nameSpace, const std::string& ctx,
              const Where& at) {
        // Built-in names come first and hide a schema type of the same name, unless the reference
        // gives a namespace.
        if (nameSpace.empty()) {
            for (size_t i = 0; i < builtinNames.size(); ++i) {
                if (builtinNames[i] == name)
                    return Ref{Kind::Builtin, int(i)};
            }
        }
        // The stream type is found by name alone, whatever namespace it was declared in.
        if (name == "StreamBody" && nameSpace.empty()) {
            for (size_t i = 0; i < m_s.arrays.size(); ++i) {
                if (m_s.arrays[i].stream && m_s.arrays[i].name == name)
                    return Ref{Kind::Array, int(i)};
            }
        }
        // A given namespace is binding: there is no fallback to the context or to a unique name
        // elsewhere.
        if (!nameSpace.empty()) {
            auto it = m_named.find(nameSpace + "|" + name);
            if (it == m_named.end())
                fail(at, "no type " + name + " in " + nameSpace);
            return it->second;
        }
        // The context's own namespace wins even if the name also exists in others. Outside it the
        // name must be unique over all namespaces, since picking one of several would depend on
        // chance.
        if (auto it = m_named.find(ctx + "|" + name); it != m_named.end())
            return it->second;
        auto range = m_byName.equal_range(name);
        const auto count = std::distance(range.first, range.second);
        if (count == 0)
            fail(at, "unknown type " + name);
        if (count > 1)
            fail(at, "type " + name + " exists in several namespaces; name one");
        return range.first->second;
    }

    std::string nameSpaceOf(const Ref& r) const {
        switch (r.kind) {
        case Kind::Contract:
            return m_s.contracts[size_t(r.index)].nameSpace;
        case Kind::Enumeration:
            return m_s.enums[size_t(r.index)].nameSpace;
        case Kind::Array:
            return m_s.arrays[size_t(r.index)].nameSpace;
        case Kind::Builtin:
            break;
        }
        // Built-in types count as members of the arrays namespace, so string[] is looked up as
        // "@arrays|ArrayOfstring".
        return "@arrays";
    }

    Ref resolve(const TypeExpr& e, const std::string& ctx) {
        const Ref item = named(e.name, e.nameSpace, ctx, e.at);
        // The array test matters for built-in items and enumerations, which could take the mark on
        // their own but not with brackets.
        if (e.nullable && (item.kind == Kind::Contract || item.kind == Kind::Array || e.array))
            fail(e.at, "only value types take \"?\"");
        if (!e.array)
            return item;
        if (item.kind == Kind::Array)
            fail(e.at, "arrays of arrays are not supported");
        // An array lives in the namespace of its item and is named after it: CampoCCe[] with the
        // item in X.Y needs a declared "X.Y|ArrayOfCampoCCe". Arrays are not created on demand.
        const std::string key = nameSpaceOf(item) + "|ArrayOf" + e.name;
        auto it = m_arrays.find(key);
        if (it == m_arrays.end())
            fail(e.at, "no array type " + key);
        return Ref{Kind::Array, it->second};
    }

private:
    void add(const std::string& ns, const std::string& name, Ref r, const Where& at) {
        // Contracts and enumerations share this map, so the two cannot have the same name within
        // one namespace.
        if (!m_named.emplace(ns + "|" + name, r).second)
            fail(at, "type declared twice: " + ns + "|" + name);
        m_byName.emplace(name, r);
    }

    Schema& m_s;
    std::unordered_map<std::string, Ref> m_named;
    std::unordered_multimap<std::string, Ref> m_byName;
    std::unordered_map<std::string, int> m_arrays;
};

// True for the types that can be null without a question mark. Numbers, booleans, dates and
// enumerations need the mark.
bool isNillableByDefault(const Ref& r) {
    return r.kind == Kind::Contract || r.kind == Kind::Array ||
           (r.kind == Kind::Builtin && (r.index == String || r.index == AnyType));
}

// Registration values for one binding.
struct BindingOut {
    struct Named {
        int index;
        // The external name is left empty when it equals the class name, and holds the XML name
        // when a number had to be added.
        std::string name, externalName;
    };
    struct Class {
        int contract;
        std::string complexName, complexExternal, elementName, elementExternal;
    };
    struct ParamInfo {
        std::string name, info;
        int flags;
    };
    struct Method {
        // Points into the schema, whose operations must stay in place until write has run.
        const OperationDef* op;
        std::string info;
        std::vector<ParamInfo> paramInfos;
    };
    std::vector<Named> enums, arrays;
    std::vector<Class> classes;
    std::vector<Method> methods;
};

// Works in three steps that must keep their order: run checks and resolves the schema, then builds
// the names and values for each binding, and write prints the result.
class Generator {
public:
    explicit Generator(Schema& s) : m_s(s), m_resolver(s) {}

    // The settings are checked first because uri and write later read these keys with at(), which
    // would throw something other than Failure.
    void run() {
        for (const char* key : {"service", "datacontract", "arrays", "message"}) {
            if (!m_s.uris.count(key))
                throw Failure(std::string("settings: uri ") + key + " missing");
        }
        for (const auto& b : m_s.bindings) {
            if (!b.hasInterface)
                throw Failure("binding " + b.unit + " has no interface file");
        }
        // bindingOut reads the parameter types and resultContract, which are only set here.
        resolveTypes();
        for (size_t b = 0; b < m_s.bindings.size(); ++b)
            m_out.push_back(bindingOut(b));
    }

    void write(std::ostream& o);

private:
    // Names that start with @ stand for whole URIs from the settings. Any other is appended to the
    // data contract prefix, so RUV.WebService ends in "/RUV.WebService" when the prefix ends in a
    // slash.
    std::string uri(const std::string& nameSpace) const {
        if (nameSpace == "@arrays")
            return m_s.uris.at("arrays");
        if (nameSpace == "@message")
            return m_s.uris.at("message");
        return m_s.uris.at("datacontract") + nameSpace;
    }

    unsigned maskOf(const Ref& r) const {
        switch (r.kind) {
        case Kind::Contract:
            return m_s.contracts[size_t(r.index)].mask;
        case Kind::Enumeration:
            return m_s.enums[size_t(r.index)].mask;
        case Kind::Array:
            return m_s.arrays[size_t(r.index)].mask;
        case Kind::Builtin:
            break;
        }
        // All bits are set, so a built-in type passes the membership check for any binding.
        return ~0u;
    }

    void needCarried(const Ref& r, unsigned bindingMask, const Where& at, const std::string& what) {
        // All the user's bits must be present in the type: a type with mask 1 used by a contract
        // with mask 3 gives 1 & 3 = 1, which is not 3, and fails.
        if ((maskOf(r) & bindingMask) != bindingMask)
            fail(at, what + " is not carried by every binding that uses it");
    }

    void resolveTypes() {
        for (auto& a : m_s.arrays) {
            if (a.stream) {
                a.item = Ref{Kind::Builtin, Byte};
                a.itemName = builtinNames[Byte];
                continue;
            }
            if (a.name.rfind("ArrayOf", 0) != 0)
                fail(a.at, "array names start with ArrayOf");
            // The prefix ArrayOf has 7 letters, so ArrayOfCampoCCe leaves CampoCCe.
            a.itemName = a.name.substr(7);
            if (a.nameSpace == "@arrays") {
                // The namespace is passed as empty because named tries the built-in types only
                // then. The kind check refuses a schema type found by the same search.
                a.item = m_resolver.named(a.itemName, "", a.nameSpace, a.at);
                if (a.item.kind != Kind::Builtin)
                    fail(a.at, "the serialization-arrays namespace holds arrays of built-in types only");
            } else {
                // Passing the array's own namespace as the explicit one keeps the search from
                // finding a built-in type or an item declared elsewhere.
                a.item = m_resolver.named(a.itemName, a.nameSpace, a.nameSpace, a.at);
            }
            needCarried(a.item, a.mask, a.at, "the item of " + a.name);
        }
        for (auto& c : m_s.contracts) {
            std::set<std::string> seen;
            for (auto& f : c.fields) {
                if (!seen.insert(f.name).second)
                    fail(f.expr.at, "field " + f.name + " twice in " + c.name);
                f.type = m_resolver.resolve(f.expr, c.nameSpace);
                needCarried(f.type, c.mask, f.expr.at, "type of " + c.name + "." + f.name);
                // For a required contract the flags are 4 for a contract or string and 0 for the
                // rest. For the others 1 is always set and 4 is added for what may be null: a
                // string gets 5, a plain int 1 and an "int?" 5.
                if (c.required) {
                    const bool four = f.type.kind == Kind::Contract ||
                                      (f.type.kind == Kind::Builtin && f.type.index == String);
                    f.flags = four ? 4 : 0;
                } else {
                    f.flags = 1 | ((f.expr.nullable || isNillableByDefault(f.type)) ? 4 : 0);
                }
            }
        }
        for (size_t b = 0; b < m_s.bindings.size(); ++b) {
            const unsigned bit = 1u << b;
            for (auto& op : m_s.bindings[b].operations) {
                for (auto& p : op.params) {
                    // Parameters have no context namespace. As the parser refuses a type without a
                    // namespace, the empty context matches nothing, and a name without one must be
                    // unique across the schema.
                    p.type = m_resolver.resolve(p.expr, "");
                    needCarried(p.type, bit, p.expr.at, "type of parameter " + p.name);
                }
                // named looks only at the plain name, so brackets or a question mark on the result
                // would go unnoticed without the test that follows.
                const Ref r = m_resolver.named(op.result.name, op.result.nameSpace, "RUV.WebService", op.at);
                if (r.kind != Kind::Contract || op.result.array || op.result.nullable)
                    fail(op.at, "the result of an operation is an envelope contract");
                needCarried(r, bit, op.at, "result of " + op.name);
                op.resultContract = r.index;
            }
        }
    }

    std::string typeNameOf(const Ref& r) const {
        switch (r.kind) {
        case Kind::Contract:
            return m_s.contracts[size_t(r.index)].name;
        case Kind::Enumeration:
            return m_s.enums[size_t(r.index)].name;
        case Kind::Array:
            return m_s.arrays[size_t(r.index)].name;
        case Kind::Builtin:
            break;
        }
        return builtinNames[size_t(r.index)];
    }

    // Builds texts such as [ReturnName="BuscarCTesResult"]. With no pairs the result is empty, not
    // a pair of brackets.
    static std::string info(const std::vector<std::pair<std::string, std::string>>& pairs) {
        if (pairs.empty())
            return {};
        std::string s = "[";
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (i)
                s += ", ";
            s += pairs[i].first + "=\"" + pairs[i].second + "\"";
        }
        return s + "]";
    }

    BindingOut bindingOut(size_t b) {
        const unsigned bit = 1u << b;
        BindingOut out;
        // Class and type names of the binding share one set of identifiers: element classes take the XML name
        // (numbered from 2 where several namespaces share it), then enumerations and arrays, then the
        // complex-type classes take the numbers that follow.
        std::map<std::string, int> used;
        // Gives the XML name itself if it is free, otherwise the first free number from 2 on:
        // CamposCCe, then CamposCCe2, then CamposCCe3. It also skips a numbered name that is
        // itself the XML name of another type.
        auto allocate = [&](const std::string& xmlName) {
            std::string name = xmlName;
            for (int n = 2; used.count(name); ++n)
                name = xmlName + std::to_string(n);
            used[name] = 1;
            return name;
        };
        std::vector<int> carried;
        for (size_t i = 0; i < m_s.contracts.size(); ++i) {
            if (m_s.contracts[i].mask & bit)
                carried.push_back(int(i));
        }
        // Numbers are handed out by name and then namespace, so moving contracts about in the
        // schema files does not change which class gets which number. Two entries cannot compare
        // equal, since Resolver refuses duplicates.
        std::vector<int> byName = carried;
        std::stable_sort(byName.begin(), byName.end(), [&](int x, int y) {
            const auto& a = m_s.contracts[size_t(x)];
            const auto& c = m_s.contracts[size_t(y)];
            return std::tie(a.name, a.nameSpace) < std::tie(c.name, c.nameSpace);
        });
        std::map<int, std::string> elementNames;
        // The order of the four allocation loops decides the class names. With Foo in two
        // namespaces and no other Foo, the elements become Foo and Foo2, and the complex types
        // Foo3 and Foo4.
        for (int i : byName)
            elementNames[i] = allocate(m_s.contracts[size_t(i)].name);
        for (size_t i = 0; i < m_s.enums.size(); ++i) {
            if (m_s.enums[i].mask & bit) {
                const std::string name = allocate(m_s.enums[i].name);
                out.enums.push_back({int(i), name, name == m_s.enums[i].name ? "" : m_s.enums[i].name});
            }
        }
        for (size_t i = 0; i < m_s.arrays.size(); ++i) {
            if (m_s.arrays[i].mask & bit) {
                const std::string name = allocate(m_s.arrays[i].name);
                out.arrays.push_back({int(i), name, name == m_s.arrays[i].name ? "" : m_s.arrays[i].name});
            }
        }
        std::map<int, std::string> complexNames;
        for (int i : byName)
            complexNames[i] = allocate(m_s.contracts[size_t(i)].name);
        // The output keeps the schema order; the sorted list served only to give out the names.
        for (int i : carried) {
            const std::string& xml = m_s.contracts[size_t(i)].name;
            const std::string& e = elementNames[i];
            const std::string& c = complexNames[i];
            out.classes.push_back({i, c, c == xml ? "" : xml, e, e == xml ? "" : xml});
        }
        const std::string resultNs = uri("RUV.WebService");
        for (const auto& op : m_s.bindings[b].operations) {
            BindingOut::Method m{&op, info({{"ReturnName", op.name + "Result"}}), {}};
            for (const auto& p : op.params) {
                const Ref& t = p.type;
                // The chain decides which parameters get registration values. Contracts and arrays
                // have a namespace and flags 4, a stream or an enumeration a namespace and 0.
                if (t.kind == Kind::Contract) {
                    m.paramInfos.push_back(
                        {p.name, info({{"Namespace", uri(m_resolver.nameSpaceOf(t))}}), 4});
                } else if (t.kind == Kind::Array) {
                    const auto& a = m_s.arrays[size_t(t.index)];
                    if (a.stream)
                        m.paramInfos.push_back({p.name, info({{"Namespace", uri(a.nameSpace)}}), 0});
                    else
                        m.paramInfos.push_back(
                            {p.name, info({{"Namespace", uri(a.nameSpace)}, {"ArrayItemName", a.itemName}}),
                             4});
                } else if (t.kind == Kind::Enumeration) {
                    m.paramInfos.push_back(
                        {p.name, info({{"Namespace", uri(m_resolver.nameSpaceOf(t))}}), 0});
                } else if (t.index == String || t.index == AnyType || p.expr.nullable) {
                    m.paramInfos.push_back({p.name, "", 4});
                }
            }
            // The result's entry comes last, after those of the parameters, and is there even for
            // an operation without parameters.
            m.paramInfos.push_back({op.name + "Result", info({{"Namespace", resultNs}}), 4});
            // The entry above has the namespace RUV.WebService fixed, so a result from another
            // namespace would be registered under the wrong one.
            if (m_s.contracts[size_t(op.resultContract)].nameSpace != "RUV.WebService")
                fail(op.at, "results are envelopes of RUV.WebService");
            out.methods.push_back(std::move(m));
        }
        return out;
    }

    Schema& m_s;
    Resolver m_resolver;
    std::vector<BindingOut> m_out;
};

// Holds each distinct text once, so the tables can refer to texts by number. The data is one run
// of characters with a zero after each text.
class Pool {
public:
    // The id of a text: texts are numbered in order of first use.
    unsigned add(const std::string& s) {
        auto it = m_ids.find(s);
        if (it != m_ids.end())
            return it->second;
        // The id is the number of texts so far and the offset the length of the data so far.
        // Adding "", "int" and "long" gives ids 0, 1 and 2 at offsets 0, 1 and 5.
        const unsigned id = unsigned(m_offsets.size());
        m_offsets.push_back(unsigned(m_data.size()));
        m_data += s;
        m_data += '\0';
        m_ids.emplace(s, id);
        return id;
    }
    void write(std::ostream& o) const {
        o << "alignas(8) const char pool[] =\n";
        std::string line;
        for (char c : m_data) {
            // The longest piece is a backslash with three octal digits, four characters and the
            // terminator, so eight bytes are enough.
            char buf[8];
            if (c == '\0')
                std::snprintf(buf, sizeof buf, "\\0");
            else if (c == '"' || c == '\\')
                std::snprintf(buf, sizeof buf, "\\%c", c);
            else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
                std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(c));
            else
                std::snprintf(buf, sizeof buf, "%c", c);
            line += buf;
            // The literal is cut only between whole pieces, never inside an escape. The compiler
            // joins adjacent literals, so the cuts do not alter the offsets.
            if (line.size() > 100) {
                o << "    \"" << line << "\"\n";
                line.clear();
            }
        }
        // Written even if nothing is left over, because it also carries the semicolon that ends
        // the declaration.
        o << "    \"" << line << "\";\n";
        o << "const std::uint32_t textOffsets[] = {";
        for (size_t i = 0; i < m_offsets.size(); ++i)
            o << (i % 16 ? " " : "\n    ") << m_offsets[i] << ",";
        o << "\n};\nconst std::uint32_t textCount = " << m_offsets.size() << ";\n";
    }

private:
    std::string m_data;
    std::vector<unsigned> m_offsets;
    std::unordered_map<std::string, unsigned> m_ids;
};

std::string refText(const Ref& r) {
    // Indexed by the value of Kind, so the order must be that of the enumeration. A contract at
    // position 3 gives {RefKind::Contract, 3}.
    static const char* const kinds[] = {"Builtin", "Enumeration", "Array", "Contract"};
    return "{RefKind::" + std::string(kinds[int(r.kind)]) + ", " + std::to_string(r.index) + "}";
}

// The pool stands first in the output but is complete only after the last table has been built.
// The tables are therefore collected in string streams, and the pool is written once they are
// done.
void Generator::write(std::ostream& o) {
    Pool pool;
    // Added first so that the empty text has id 0, the value that then appears for a missing
    // external name or info.
    pool.add("");
    std::ostringstream body;
    body << "const EnumDef enums[] = {\n";
    // Members of all enumerations go into one array, and each enumeration keeps its start and
    // count. Two enumerations with 3 and 2 members get 0, 3 and 3, 2.
    unsigned member = 0;
    std::ostringstream membersOut;
    for (const auto& e : m_s.enums) {
        body << "    {" << pool.add(uri(e.nameSpace)) << ", " << pool.add(e.name) << ", " << member << ", "
             << e.members.size() << "},\n";
        for (const auto& m : e.members)
            membersOut << pool.add(m) << ", ";
        member += unsigned(e.members.size());
    }
    body << "};\nconst Str members[] = {" << membersOut.str() << "};\n";
    body << "const ArrayDef arrays[] = {\n";
    for (const auto& a : m_s.arrays) {
        body << "    {" << pool.add(uri(a.nameSpace)) << ", " << pool.add(a.name) << ", " << refText(a.item)
             << ", " << pool.add(a.itemName) << "},\n";
    }
    body << "};\nconst ContractDef contracts[] = {\n";
    // Fields are laid out in the same way, in one array with a start and a count for each
    // contract.
    unsigned field = 0;
    std::ostringstream fieldsOut;
    for (const auto& c : m_s.contracts) {
        body << "    {" << pool.add(uri(c.nameSpace)) << ", " << pool.add(c.name) << ", " << field << ", "
             << c.fields.size() << ", " << (c.required ? "true" : "false") << "},\n";
        for (const auto& f : c.fields)
            fieldsOut << "    {" << pool.add(f.name) << ", " << refText(f.type) << ", " << f.flags << "},\n";
        field += unsigned(c.fields.size());
    }
    body << "};\nconst FieldDef fields[] = {\n" << fieldsOut.str() << "};\n";
    std::ostringstream be, ba, bc, bm, bp, bi, bb;
    // Running totals over the bindings, used as start positions in the shared arrays. They must be
    // increased in step with the rows written, or the ranges of later bindings would point to the
    // wrong entries.
    unsigned ne = 0, na = 0, nc = 0, nm = 0, np = 0, ni = 0;
    for (size_t b = 0; b < m_out.size(); ++b) {
        const auto& out = m_out[b];
        const auto& def = m_s.bindings[b];
        // This row is written before the totals grow, so ne, na, nc and nm are still the starts of
        // this binding's own ranges, each followed by its count.
        bb << "    {" << pool.add(def.unit) << ", " << pool.add(def.interfaceName) << ", "
           << pool.add(def.guid) << ", " << pool.add(m_s.uris.at("service")) << ", "
           << pool.add(m_s.uris.at("service") + def.interfaceName + "/%operationName%") << ", "
           << pool.add(m_s.encoding) << ", " << ne << ", " << out.enums.size() << ", " << na << ", "
           << out.arrays.size() << ", " << nc << ", " << out.classes.size() << ", " << nm << ", "
           << out.methods.size() << "},\n";
        for (const auto& e : out.enums)
            be << "    {" << e.index << ", " << pool.add(e.name) << ", " << pool.add(e.externalName)
               << "},\n";
        for (const auto& a : out.arrays)
            ba << "    {" << a.index << ", " << pool.add(a.name) << ", " << pool.add(a.externalName)
               << "},\n";
        for (const auto& c : out.classes) {
            bc << "    {" << c.contract << ", " << pool.add(c.complexName) << ", "
               << pool.add(c.complexExternal) << ", " << pool.add(c.elementName) << ", "
               << pool.add(c.elementExternal) << "},\n";
        }
        for (const auto& m : out.methods) {
            // The constant 5 is the flags value of the method itself. After the result contract
            // come two ranges, one for the parameters and one for the registration entries, which
            // may differ in length.
            bm << "    {" << pool.add(m.op->name) << ", " << pool.add(m.info) << ", 5, "
               << m.op->resultContract << ", " << np << ", " << m.op->params.size() << ", " << ni << ", "
               << m.paramInfos.size() << "},\n";
            for (const auto& p : m.op->params)
                bp << "    {" << pool.add(p.name) << ", " << refText(p.type) << "},\n";
            for (const auto& p : m.paramInfos)
                bi << "    {" << pool.add(p.name) << ", " << pool.add(p.info) << ", " << p.flags << "},\n";
            // Raised only after the method's row is out, because that row needs the old values as
            // its starts.
            np += unsigned(m.op->params.size());
            ni += unsigned(m.paramInfos.size());
        }
        ne += unsigned(out.enums.size());
        na += unsigned(out.arrays.size());
        nc += unsigned(out.classes.size());
        nm += unsigned(out.methods.size());
    }
    body << "const BindingTypeDef bindingEnums[] = {\n" << be.str() << "};\n";
    body << "const BindingTypeDef bindingArrays[] = {\n" << ba.str() << "};\n";
    body << "const BindingClassDef bindingClasses[] = {\n" << bc.str() << "};\n";
    body << "const ParamDef params[] = {\n" << bp.str() << "};\n";
    body << "const ParamInfoDef paramInfos[] = {\n" << bi.str() << "};\n";
    body << "const MethodDef methods[] = {\n" << bm.str() << "};\n";
    body << "const BindingDef bindings[] = {\n" << bb.str() << "};\n";
    // Counts are written for the tables that no other row delimits; the remaining ones are reached
    // through starts and counts.
    body << "const std::uint32_t enumCount = " << m_s.enums.size() << ", arrayCount = " << m_s.arrays.size()
         << ", contractCount = " << m_s.contracts.size() << ", bindingCount = " << m_s.bindings.size()
         << ";\n";

    o << "// Written by wsgen from the binding schema files; edit those, not this file.\n"
         "#include \"binding_tables.h\"\n\n"
         "namespace corvanta::webservices::tables {\n\n";
    pool.write(o);
    o << body.str() << "\n} // namespace corvanta::webservices::tables\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: wsgen OUTPUT.cpp SETTINGS SCHEMA...\n";
        return 2;
    }
    try {
        Schema schema;
        Parser parser(schema);
        // The files are read in the order given, and masks and interfaces need the bindings, so
        // the settings file has to come first.
        for (int i = 2; i < argc; ++i)
            parser.parseFile(argv[i]);
        // Must follow the parsing loop: the constructor indexes the types that are in the schema
        // at that moment.
        Generator generator(schema);
        generator.run();
        // The whole text is built in memory, so an error in the schema leaves an existing output
        // file untouched.
        std::ostringstream text;
        generator.write(text);
        const std::string output = argv[1];
        std::ifstream existing(output, std::ios::binary);
        std::ostringstream old;
        old << existing.rdbuf();
        // An output that is already the same is not written again, which keeps its time stamp and
        // spares a build from compiling it anew. Binary mode on both sides makes the comparison
        // one of exact bytes.
        if (!existing || old.str() != text.str()) {
            std::ofstream out(output, std::ios::binary | std::ios::trunc);
            out << text.str();
            if (!out)
                throw Failure(output + ": cannot be written");
        }
    } catch (const Failure& e) {
        std::cerr << "wsgen: " << e.what() << "\n";
        // A nonzero code makes the calling build step fail. 2 is kept for a wrong command line.
        return 1;
    }
    return 0;
}
