/*
 * Typed storage for SOAP values: a Remotable keeps one variant slot per field of its class, and a
 * RemotableArray keeps items of one kind, or a plain byte buffer. Typed reads go through slot() or
 * item(), which check index and kind so that the std::get after them finds its alternative; typed
 * writes go through slotForSet() or itemForSet(), which also reset the nil marks. Child objects
 * are owned through raw pointers in the variants, while arrays are shared. XSDecimal and
 * XSDateTime are Remotables that keep their value in members of their own and convert it to and
 * from text.
 */
#include "state_p.h"

#include <corvanta/soap/remotable.h>

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace corvanta::soap {

namespace {

// Fixes the variant alternative that a slot holds from then on. The getters depend on it, as
// std::get throws std::bad_variant_access on any other alternative. Int and Enumeration both start
// as qint32 0.
detail::Value defaultValue(ValueKind kind) {
    switch (kind) {
    case ValueKind::Text:
        return QString();
    case ValueKind::Int:
    case ValueKind::Enumeration:
        return qint32(0);
    case ValueKind::Long:
        return qint64(0);
    case ValueKind::Double:
        return 0.0;
    case ValueKind::Boolean:
        return false;
    case ValueKind::Variant:
        return detail::VariantBox();
    case ValueKind::Object:
        // The cast selects the raw pointer alternative; a bare nullptr would also convert to the
        // shared pointer ones.
        return static_cast<Remotable*>(nullptr);
    case ValueKind::Array:
        return RemotableArrayPtr();
    case ValueKind::Bytes:
        return QByteArray();
    }
    return std::monostate();
}

QString kindName(ValueKind kind) {
    // Indexed by the enumerator's number, so the names must stay in the order of ValueKind, and a
    // new kind needs an entry here.
    static const char* const names[] = {"text",        "int",     "long",   "double", "boolean",
                                        "enumeration", "variant", "object", "array",  "bytes"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

// Integer fields and enumeration fields share one representation; the kinds stay apart for checks.
bool sameKind(ValueKind declared, ValueKind used) {
    return declared == used;
}

// Null passes for any declared type, since storing null is how a field or an item is emptied. The
// where text only serves the error message.
void checkObjectFits(const TypeInfo* declared, const Remotable* value, const QString& where) {
    if (!value)
        return;
    // The kind is tested first because the cast to RemotableClass holds for class types alone.
    if (declared->kind() != TypeKind::Class ||
        !value->remotableClass()->inherits(static_cast<const RemotableClass*>(declared))) {
        throw SoapError(QStringLiteral("%1 takes %2, not %3")
                            .arg(where, declared->name(), value->remotableClass()->name()));
    }
}

} // namespace

Remotable::Remotable(const RemotableClass* cls) : m_class(cls) {
    if (!cls)
        throw SoapError(QStringLiteral("A remotable object needs a class"));
    const int count = cls->fieldCount();
    if (count == 0)
        return;
    m_count = count;
    m_slots = std::make_unique<Slot[]>(size_t(count));
    for (int i = 0; i < count; ++i)
        m_slots[size_t(i)] = defaultValue(cls->field(i).valueKind());
    // make_unique zeroes the bytes, so a new object has no field marked Specified or Nil although
    // its slots already hold defaults.
    m_state = std::make_unique<quint8[]>(size_t(count));
}

// Frees the items of object arrays first, then the single objects. The items are deleted even if
// someone else still shares the array; that holder keeps an array of the same size with null
// items. The field list is read through m_class, so the class must outlive its objects.
Remotable::~Remotable() {
    const int count = fieldCount();
    for (int i = 0; i < count; ++i) {
        if (!m_class->field(i).isObjectArray())
            continue;
        RemotableArrayPtr& items = std::get<RemotableArrayPtr>(m_slots[size_t(i)]);
        if (items) {
            for (int j = 0; j < items->size(); ++j)
                items->takeObject(j).reset();
        }
        items.reset();
    }
    for (int i = 0; i < count; ++i) {
        if (m_class->field(i).valueKind() != ValueKind::Object)
            continue;
        Remotable*& held = std::get<Remotable*>(m_slots[size_t(i)]);
        // The slot is cleared before the delete, so nothing reached from the child's destructor
        // can find the dying object here.
        Remotable* object = held;
        held = nullptr;
        delete object;
    }
}

// Turns a name into the index the accessors take. An unknown name throws, so callers need not test
// for a negative result.
int Remotable::field(QStringView name) const {
    const int index = m_class->fieldIndex(name);
    if (index < 0)
        throw SoapError(QStringLiteral("Class %1 has no field %2").arg(m_class->name(), name.toString()));
    return index;
}

// Common gate of the typed accessors. It checks the declared kind rather than the variant's
// alternative, because an Int and an Enumeration field both hold a qint32 and std::get could not
// tell them apart.
const Remotable::Slot& Remotable::slot(int field, ValueKind kind) const {
    if (field < 0 || field >= fieldCount())
        throw SoapError(QStringLiteral("Class %1 has no field %2").arg(m_class->name()).arg(field));
    const FieldInfo& info = m_class->field(field);
    if (!sameKind(info.valueKind(), kind)) {
        throw SoapError(QStringLiteral("Field %1.%2 holds %3, not %4")
                            .arg(m_class->name(), info.name(), kindName(info.valueKind()), kindName(kind)));
    }
    return m_slots[size_t(field)];
}

// Marks the field before the caller has assigned anything, so a setter must finish its own checks
// before it calls this.
Remotable::Slot& Remotable::slotForSet(int field, ValueKind kind) {
    Slot& s = const_cast<Slot&>(slot(field, kind));
    // A plain assignment, not an OR: it also drops a Nil mark left by setNil().
    m_state[size_t(field)] = Specified;
    return s;
}

// A field is nil when marked so, or when it is stored and its object or array pointer is null. An
// object field that was never set is thus nil under AlwaysStored, but not under another policy,
// where it counts as absent.
bool Remotable::isNil(int field) const {
    if (field < 0 || field >= fieldCount())
        throw SoapError(QStringLiteral("Class %1 has no field %2").arg(m_class->name()).arg(field));
    const Slot& s = m_slots[size_t(field)];
    if (m_state[size_t(field)] & Nil)
        return true;
    if (!isStored(field))
        return false;
    if (const auto* object = std::get_if<Remotable*>(&s))
        return *object == nullptr;
    if (const auto* items = std::get_if<RemotableArrayPtr>(&s))
        return *items == nullptr;
    return false;
}

// Deletes what the field holds and puts the default back, so a getter called afterwards returns
// null, zero or empty instead of the old value. Fields without FlagNillable are refused before
// anything changes.
void Remotable::setNil(int field) {
    if (field < 0 || field >= fieldCount())
        throw SoapError(QStringLiteral("Class %1 has no field %2").arg(m_class->name()).arg(field));
    const FieldInfo& info = m_class->field(field);
    if (!(info.flags() & FlagNillable))
        throw SoapError(QStringLiteral("Field %1.%2 is not nillable").arg(m_class->name(), info.name()));
    Slot& s = m_slots[size_t(field)];
    if (auto* object = std::get_if<Remotable*>(&s)) {
        Remotable* held = *object;
        *object = nullptr;
        delete held;
    } else if (auto* items = std::get_if<RemotableArrayPtr>(&s)) {
        // Slots first, as the destructor does, so items shared with another holder are freed once.
        if (*items && info.isObjectArray()) {
            for (int j = 0; j < (*items)->size(); ++j)
                (*items)->takeObject(j).reset();
        }
        items->reset();
    } else {
        s = defaultValue(info.valueKind());
    }
    // Nil counts as Specified, so isStored() reports the field under either kind of policy.
    m_state[size_t(field)] = Specified | Nil;
}

bool Remotable::isSpecified(int field) const {
    if (field < 0 || field >= fieldCount())
        throw SoapError(QStringLiteral("Class %1 has no field %2").arg(m_class->name()).arg(field));
    return m_state[size_t(field)] & Specified;
}

bool Remotable::isStored(int field) const {
    if (m_class->storedPolicy() == RemotableClass::StoredPolicy::AlwaysStored) {
        // This branch needs its own range check; the other one gets it from isSpecified().
        if (field < 0 || field >= fieldCount())
            throw SoapError(QStringLiteral("Class %1 has no field %2").arg(m_class->name()).arg(field));
        return true;
    }
    return isSpecified(field);
}

QString Remotable::text(int field) const {
    return std::get<QString>(slot(field, ValueKind::Text));
}
void Remotable::setText(int field, const QString& value) {
    slotForSet(field, ValueKind::Text) = value;
}

qint32 Remotable::integer(int field) const {
    return std::get<qint32>(slot(field, ValueKind::Int));
}
void Remotable::setInteger(int field, qint32 value) {
    slotForSet(field, ValueKind::Int) = value;
}

qint64 Remotable::longInteger(int field) const {
    return std::get<qint64>(slot(field, ValueKind::Long));
}
void Remotable::setLongInteger(int field, qint64 value) {
    slotForSet(field, ValueKind::Long) = value;
}

double Remotable::doubleValue(int field) const {
    return std::get<double>(slot(field, ValueKind::Double));
}
void Remotable::setDouble(int field, double value) {
    slotForSet(field, ValueKind::Double) = value;
}

bool Remotable::boolean(int field) const {
    return std::get<bool>(slot(field, ValueKind::Boolean));
}
void Remotable::setBoolean(int field, bool value) {
    slotForSet(field, ValueKind::Boolean) = value;
}

int Remotable::enumeration(int field) const {
    return std::get<qint32>(slot(field, ValueKind::Enumeration));
}

void Remotable::setEnumeration(int field, int ordinal) {
    // Called for its checks alone: the kind must be known to be Enumeration before the type is
    // cast to EnumType, and a bad ordinal must throw before slotForSet() marks the field.
    slot(field, ValueKind::Enumeration);
    const auto* type = static_cast<const EnumType*>(m_class->field(field).type());
    if (ordinal < 0 || ordinal >= type->memberCount())
        throw SoapError(QStringLiteral("%1 has no member %2").arg(type->name()).arg(ordinal));
    slotForSet(field, ValueKind::Enumeration) = qint32(ordinal);
}

// A field that was never set reads as ordinal 0, so this gives the name of the first member.
QString Remotable::enumerationName(int field) const {
    const int ordinal = enumeration(field);
    return static_cast<const EnumType*>(m_class->field(field).type())->members().at(ordinal);
}

QVariant Remotable::variant(int field) const {
    const detail::VariantBox& box = std::get<detail::VariantBox>(slot(field, ValueKind::Variant));
    // The box is null until the first setVariant() and again after setNil(); both read as an
    // invalid QVariant.
    return box ? *box : QVariant();
}
void Remotable::setVariant(int field, const QVariant& value) {
    slotForSet(field, ValueKind::Variant) = std::make_shared<const QVariant>(value);
}

// The pointer is borrowed. It stays owned by this object until setNil(), the destructor or a
// setObject() that hands it back to the caller.
Remotable* Remotable::object(int field) const {
    return std::get<Remotable*>(slot(field, ValueKind::Object));
}

// Swaps in the new child and returns the old one, which is deleted if the caller ignores the
// result. When a check throws, the field is unchanged and the rejected value is destroyed with the
// parameter. A null value leaves the field Specified and nil.
std::unique_ptr<Remotable> Remotable::setObject(int field, std::unique_ptr<Remotable> value) {
    slot(field, ValueKind::Object);
    const FieldInfo& info = m_class->field(field);
    checkObjectFits(info.type(), value.get(), m_class->name() + QLatin1Char('.') + info.name());
    Remotable*& held = std::get<Remotable*>(slotForSet(field, ValueKind::Object));
    std::unique_ptr<Remotable> previous(held);
    held = value.release();
    return previous;
}

QByteArray Remotable::bytes(int field) const {
    return std::get<QByteArray>(slot(field, ValueKind::Bytes));
}
void Remotable::setBytes(int field, const QByteArray& value) {
    slotForSet(field, ValueKind::Bytes) = value;
}

// Shares the array rather than copying it, so changes made through the result show in this object.
RemotableArrayPtr Remotable::array(int field) const {
    return std::get<RemotableArrayPtr>(slot(field, ValueKind::Array));
}

void Remotable::setArray(int field, RemotableArrayPtr value) {
    slot(field, ValueKind::Array);
    const FieldInfo& info = m_class->field(field);
    // Types are compared by address: an array of another ArrayType is refused even if its items
    // are of the same type.
    if (value && value->type() != info.type()) {
        throw SoapError(QStringLiteral("%1.%2 takes %3, not %4")
                            .arg(m_class->name(), info.name(), info.type()->name(), value->type()->name()));
    }
    // The old array just loses one holder here. Its items are deleted only if that was the last
    // one, unlike in setNil(), which empties the array for everybody.
    slotForSet(field, ValueKind::Array) = std::move(value);
}

RemotableArrayPtr RemotableArray::create(const ArrayType* type, int size) {
    return std::make_shared<RemotableArray>(type, size);
}

RemotableArray::RemotableArray(const ArrayType* type, int size) : m_type(type) {
    if (!type)
        throw SoapError(QStringLiteral("An array needs an array type"));
    // The item kind is fixed here for the life of the array. A byte stream uses m_bytes and leaves
    // m_items and m_nil empty.
    m_itemKind = type->isByteStream() ? ValueKind::Bytes : type->itemType()->valueKind();
    resize(size);
}

RemotableArray::~RemotableArray() {
    resize(0);
}

// Shrinking works from the back and deletes owned objects: going from 5 to 3 frees item 4, then
// item 3. Growing appends defaults, which are null for objects. The destructor relies on resize(0)
// to free what is left.
void RemotableArray::resize(int size) {
    if (size < 0)
        throw SoapError(QStringLiteral("Negative array size"));
    if (m_itemKind == ValueKind::Bytes) {
        m_bytes.resize(size);
        return;
    }
    while (int(m_items.size()) > size) {
        if (auto* held = std::get_if<Remotable*>(&m_items.back())) {
            Remotable* object = *held;
            *held = nullptr;
            delete object;
        }
        m_items.pop_back();
    }
    while (int(m_items.size()) < size)
        m_items.push_back(defaultValue(m_itemKind));
    // Keeps the marks parallel to m_items. Those of removed items are cut off, so items added
    // later do not start out nil.
    m_nil.resize(m_items.size(), 0);
}

// A null object counts as nil even without a mark, for instance right after resize() or
// takeObject(). Byte streams have no items to ask about and throw.
bool RemotableArray::isNil(int index) const {
    if (m_itemKind == ValueKind::Bytes || index < 0 || index >= int(m_items.size()))
        throw SoapError(QStringLiteral("Index %1 out of %2").arg(index).arg(m_type->name()));
    if (m_nil[size_t(index)])
        return true;
    const auto* object = std::get_if<Remotable*>(&m_items[size_t(index)]);
    return object && !*object;
}

void RemotableArray::setNil(int index) {
    if (m_itemKind == ValueKind::Bytes || index < 0 || index >= int(m_items.size()))
        throw SoapError(QStringLiteral("Index %1 out of %2").arg(index).arg(m_type->name()));
    if (m_itemKind == ValueKind::Object)
        takeObject(index).reset();
    else
        m_items[size_t(index)] = defaultValue(m_itemKind);
    // Has to come last, because takeObject() goes through itemForSet(), which clears the mark.
    m_nil[size_t(index)] = 1;
}

// The kind is compared before the index, so a wrong accessor is reported as such even on an empty
// array.
const detail::Value& RemotableArray::item(int index, ValueKind kind) const {
    if (kind != m_itemKind) {
        throw SoapError(QStringLiteral("Items of %1 hold %2, not %3")
                            .arg(m_type->name(), kindName(m_itemKind), kindName(kind)));
    }
    if (index < 0 || index >= int(m_items.size()))
        throw SoapError(QStringLiteral("Index %1 out of %2").arg(index).arg(m_type->name()));
    return m_items[size_t(index)];
}

// Clears the nil mark before the caller assigns, so a setter has to validate its value first.
detail::Value& RemotableArray::itemForSet(int index, ValueKind kind) {
    detail::Value& value = const_cast<detail::Value&>(item(index, kind));
    m_nil[size_t(index)] = 0;
    return value;
}

QString RemotableArray::text(int index) const {
    return std::get<QString>(item(index, ValueKind::Text));
}
void RemotableArray::setText(int index, const QString& value) {
    itemForSet(index, ValueKind::Text) = value;
}
qint32 RemotableArray::integer(int index) const {
    return std::get<qint32>(item(index, ValueKind::Int));
}
void RemotableArray::setInteger(int index, qint32 value) {
    itemForSet(index, ValueKind::Int) = value;
}
int RemotableArray::enumeration(int index) const {
    return std::get<qint32>(item(index, ValueKind::Enumeration));
}

void RemotableArray::setEnumeration(int index, int ordinal) {
    const auto* type = static_cast<const EnumType*>(m_type->itemType());
    // Checks kind and index before type is used, since it is an EnumType only if the items are
    // enumerations.
    item(index, ValueKind::Enumeration);
    if (ordinal < 0 || ordinal >= type->memberCount())
        throw SoapError(QStringLiteral("%1 has no member %2").arg(type->name()).arg(ordinal));
    itemForSet(index, ValueKind::Enumeration) = qint32(ordinal);
}

QVariant RemotableArray::variant(int index) const {
    const detail::VariantBox& box = std::get<detail::VariantBox>(item(index, ValueKind::Variant));
    return box ? *box : QVariant();
}
void RemotableArray::setVariant(int index, const QVariant& value) {
    itemForSet(index, ValueKind::Variant) = std::make_shared<const QVariant>(value);
}

Remotable* RemotableArray::object(int index) const {
    return std::get<Remotable*>(item(index, ValueKind::Object));
}

// Ownership works as in Remotable::setObject(): the array takes the new object and returns the
// previous one. A failed check leaves the item as it was.
std::unique_ptr<Remotable> RemotableArray::setObject(int index, std::unique_ptr<Remotable> value) {
    item(index, ValueKind::Object);
    checkObjectFits(m_type->itemType(), value.get(), m_type->name());
    Remotable*& held = std::get<Remotable*>(itemForSet(index, ValueKind::Object));
    std::unique_ptr<Remotable> previous(held);
    held = value.release();
    return previous;
}

// Hands the object over and leaves null in its place; the array keeps its size. Destructors and
// setNil() use it so that the slot is already null when the object is deleted.
std::unique_ptr<Remotable> RemotableArray::takeObject(int index) {
    Remotable*& held = std::get<Remotable*>(itemForSet(index, ValueKind::Object));
    std::unique_ptr<Remotable> object(held);
    held = nullptr;
    return object;
}

QByteArray RemotableArray::bytes() const {
    if (m_itemKind != ValueKind::Bytes)
        throw SoapError(QStringLiteral("%1 is not a byte stream").arg(m_type->name()));
    return m_bytes;
}

void RemotableArray::setBytes(const QByteArray& value) {
    if (m_itemKind != ValueKind::Bytes)
        throw SoapError(QStringLiteral("%1 is not a byte stream").arg(m_type->name()));
    m_bytes = value;
}

// The value lives in m_text, kept in canonical form, so equal decimals have equal text.
XSDecimal::XSDecimal() : Remotable(staticClass()), m_text(QStringLiteral("0")) {}

XSDecimal::XSDecimal(const QString& text) : Remotable(staticClass()) {
    setText(text);
}

const RemotableClass* XSDecimal::staticClass() {
    // instance() has run registerBuiltIns() by the time it returns, so the class pointer is
    // already set.
    return RuntimeState::instance().decimalClass;
}

namespace {

// True when text is already canonical: [-](0|[1-9][0-9]*)(.[0-9]*[1-9])?, and not "-0".
bool isCanonicalDecimal(QStringView t) {
    const auto digit = [&](qsizetype i) { return t[i] >= u'0' && t[i] <= u'9'; };
    const qsizetype n = t.size();
    qsizetype i = n > 0 && t[0] == u'-' ? 1 : 0;
    const qsizetype whole = i;
    while (i < n && digit(i))
        ++i;
    // Rejects a missing whole part, as in ".5" or an empty text, and leading zeros, as in "007"; a
    // single "0" passes.
    if (i == whole || (i - whole > 1 && t[whole] == u'0'))
        return false;
    if (i == n)
        return !(whole == 1 && n == 2 && t[1] == u'0');
    if (t[i] != u'.')
        return false;
    const qsizetype fraction = ++i;
    while (i < n && digit(i))
        ++i;
    // Needs at least one fraction digit and no trailing zero: "5." and "0.50" fail, "0.5" passes.
    return i == n && i > fraction && t[n - 1] != u'0';
}

} // namespace

void XSDecimal::setText(const QString& text) {
    // Services send their decimals canonical; such a text is kept as it is, shared.
    if (isCanonicalDecimal(text)) {
        m_text = text;
        return;
    }
    // The slow path rebuilds the text: "+007.50" gives "7.5", ".5" gives "0.5" and "5." gives "5".
    // Exponents do not match.
    static const QRegularExpression lexical(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = lexical.match(trimmed);
    // Both digit groups may be empty for the pattern, so a lone sign or point has to be refused
    // here. A throw leaves the old value in place.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        throw SoapError(QStringLiteral("Not a decimal: \"%1\"").arg(text));
    QString whole = m.captured(2);
    QString fraction = m.captured(3);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString canonical = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    // The sign is tested against the finished text, so "-0.00" becomes "0" while "-0.5" keeps its
    // minus.
    if (m.captured(1) == QLatin1String("-") && canonical != QLatin1String("0"))
        canonical.prepend(QLatin1Char('-'));
    m_text = canonical;
}

// Long decimals are rounded to the nearest double; m_text keeps all their digits.
double XSDecimal::toDouble() const {
    return m_text.toDouble();
}

XSDateTime::XSDateTime() : Remotable(staticClass()) {}

XSDateTime::XSDateTime(const QDateTime& value) : Remotable(staticClass()) {
    setDateTime(value);
}

const RemotableClass* XSDateTime::staticClass() {
    return RuntimeState::instance().dateTimeClass;
}

QDateTime XSDateTime::dateTime() const {
    if (!isValid())
        return QDateTime();
    // One tick is 100 ns, so 10'000 make a millisecond. Finer digits are dropped: 1'234'567 ticks
    // become 123 ms.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(m_ticks / 10'000));
    switch (m_zone) {
    case Zone::Utc:
        return QDateTime(m_date, time, QTimeZone::utc());
    case Zone::Offset:
        return QDateTime(m_date, time, QTimeZone(m_offset));
    case Zone::None:
        break;
    }
    return QDateTime(m_date, time);
}

void XSDateTime::setDateTime(const QDateTime& value) {
    // An invalid QDateTime empties the value instead of throwing.
    if (!value.isValid()) {
        m_date = QDate();
        m_ticks = 0;
        m_zone = Zone::None;
        m_offset = 0;
        return;
    }
    // Widened before the multiplication, as 86'399'999 ms times 10'000 does not fit in 32 bits.
    const qint64 ticks = qint64(value.time().msecsSinceStartOfDay()) * 10'000;
    switch (value.timeSpec()) {
    case Qt::UTC:
        setValue(value.date(), ticks, Zone::Utc);
        break;
    case Qt::TimeZone:
        // What dateTime() gives for "Z" on this Qt: the UTC time zone, not Qt::UTC.
        if (value.timeZone() == QTimeZone::utc()) {
            setValue(value.date(), ticks, Zone::Utc);
            break;
        }
        [[fallthrough]];
    // A named time zone is reduced to its offset at this moment; the name is lost. An offset that
    // is not in whole minutes makes setValue() throw.
    case Qt::OffsetFromUTC:
        setValue(value.date(), ticks, Zone::Offset, value.offsetFromUtc());
        break;
    case Qt::LocalTime:
        setValue(value.date(), ticks);
        break;
    }
}

// All checks come before the first assignment, so a throw keeps the old value. Offsets must be
// whole minutes within 14 hours, which text() can write as hh:mm, and the offset is ignored unless
// the zone is Offset.
void XSDateTime::setValue(QDate date, qint64 ticksOfDay, Zone zone, int offsetSeconds) {
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw SoapError(
            QStringLiteral("Date-time out of the years 1 to 9999: %1").arg(date.toString(Qt::ISODate)));
    if (ticksOfDay < 0 || ticksOfDay >= ticksPerDay)
        throw SoapError(QStringLiteral("Time of day out of range: %1").arg(ticksOfDay));
    if (zone == Zone::Offset &&
        (offsetSeconds < -14 * 3600 || offsetSeconds > 14 * 3600 || offsetSeconds % 60))
        throw SoapError(QStringLiteral("Zone offset out of range: %1 s").arg(offsetSeconds));
    m_date = date;
    m_ticks = ticksOfDay;
    m_zone = zone;
    m_offset = zone == Zone::Offset ? offsetSeconds : 0;
}

// For 450'052'500'000 ticks, seconds is 45'005, giving 12:30:05, and the remainder 2'500'000 is
// written as ".25". An empty value gives an empty string.
QString XSDateTime::text() const {
    if (!isValid())
        return QString();
    const qint64 seconds = m_ticks / 10'000'000;
    const int fraction = int(m_ticks % 10'000'000);
    QString out =
        QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", m_date.year(), m_date.month(), m_date.day(),
                          int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    if (fraction) {
        // Padded to seven digits before the zeros are cut, so one tick reads ".0000001" and not
        // ".1".
        QString digits = QString::asprintf("%07d", fraction);
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        out += QLatin1Char('.') + digits;
    }
    if (m_zone == Zone::Utc) {
        out += QLatin1Char('Z');
    } else if (m_zone == Zone::Offset) {
        // The sign is written separately because the hours alone can lose it: -1800 s has hour 0
        // and must read "-00:30".
        const int minutes = std::abs(m_offset) / 60;
        out += QString::asprintf("%c%02d:%02d", m_offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return out;
}

void XSDateTime::setText(const QString& text) {
    static const QRegularExpression lexical(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?(Z|([+-])(\\d{2}):(\\d{2}))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = lexical.match(trimmed);
    const auto number = [&](int group) { return m.capturedView(group).toInt(); };
    const QDate date = m.hasMatch() ? QDate(number(1), number(2), number(3)) : QDate();
    // 99 fails the range tests below, so a text that did not match ends in the same error as an
    // hour of 24.
    const int hour = m.hasMatch() ? number(4) : 99, minute = m.hasMatch() ? number(5) : 99;
    const int second = m.hasMatch() ? number(6) : 99;
    if (!date.isValid() || number(1) < 1 || hour > 23 || minute > 59 || second > 59)
        throw SoapError(QStringLiteral("Not a date-time: \"%1\"").arg(text));
    // Padding and cutting to seven digits turns the fraction into ticks: ".5" gives 5'000'000,
    // ".123456789" is cut to 1'234'567, and no fraction gives 0.
    const QString fraction = (m.captured(7) + QStringLiteral("0000000")).left(7);
    const qint64 ticks = ((qint64(hour) * 60 + minute) * 60 + second) * 10'000'000 + fraction.toLongLong();
    Zone zone = Zone::None;
    int offset = 0;
    if (m.captured(8) == QLatin1String("Z")) {
        zone = Zone::Utc;
    } else if (m.capturedLength(8)) {
        zone = Zone::Offset;
        // "-05:30" gives (5 * 60 + 30) * 60 * -1 = -19'800 seconds.
        offset = (number(10) * 60 + number(11)) * 60 * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        // setValue() would miss this: "+05:75" adds up to 6:15, a valid offset.
        if (number(11) > 59)
            throw SoapError(QStringLiteral("Not a date-time: \"%1\"").arg(text));
    }
    // Reports what setValue() refuses, such as "+15:00", with the full input text in the message.
    try {
        setValue(date, ticks, zone, offset);
    } catch (const SoapError&) {
        throw SoapError(QStringLiteral("Not a date-time: \"%1\"").arg(text));
    }
}

} // namespace corvanta::soap
