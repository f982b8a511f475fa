#!/usr/bin/python3
"""Checks our SOAP runtime against zeep, a SOAP stack that is not ours.

1. zeep loads the WSDL we export for each of the four interfaces.
2. For every operation and value variant, and for the envelopes that send every member of every enumeration
   the requests reach, zeep builds the request from the same values (read from our envelope by element name
   only, so order, namespaces, item names and nil handling are zeep's) and the two envelopes must be equal
   as namespace-aware trees; our request must also validate against the WSDL's schemas (lxml).
3. A loopback server on 127.0.0.1 (port 0) checks SOAPAction and validates every request, answers every
   operation with WCF-shaped data (a:/i: prefixes, nil members, omitted members, unknown members), and
   answers again until every member of every enumeration the answers reach was sent; our decoded results,
   serialised again, must equal what it sent, the unknown members left out.
4. Bad answers and bad peers: each must make `corvanta-host soap call` exit 1 with a message that says why.

usage: soap_zeep_check.py SOAP_PROBE CORVANTA_HOST
"""
import collections
import copy
import glob
import http.server
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

from lxml import etree
import zeep
from zeep import xsd
from zeep.xsd.types.any import AnyType
from zeep.xsd.types.complex import ComplexType

XSI = "http://www.w3.org/2001/XMLSchema-instance"
XS = "http://www.w3.org/2001/XMLSchema"
ENV = "http://schemas.xmlsoap.org/soap/envelope/"
WSDL = "http://schemas.xmlsoap.org/wsdl/"
XSI_NIL = "{%s}nil" % XSI
XSI_TYPE = "{%s}type" % XSI
INTERFACES = ["ICTe", "IMDFe", "INFe", "ICargas"]
UNKNOWN = "CampoNovoDesconhecido"
ANY = "{%s}anyType" % XS
# What the answers send in anyType members, each with its xsi:type.
ANY_VALUES = [("int", "7"), ("string", "qualquer"), ("decimal", "79228162514264337593543950335"),
              ("dateTime", "2024-03-01T08:30:00.1234567-03:00"), ("short", "-32768"), ("unsignedByte", "255"),
              ("float", "1.1"), ("long", "9223372036854775807"), ("boolean", "true"), ("double", "-0.25"),
              ("base64Binary", "AAE="), ("date", "2024-02-29"), ("dateTime", "2024-03-01T08:30:00Z"),
              ("contract", None)]

failures = []


def fail(message):
    failures.append(message)
    if len(failures) <= 40:
        print("FAIL:", message, file=sys.stderr)


def local(tag):
    return tag.split("}", 1)[1] if tag.startswith("{") else tag


def elements(node):
    return [c for c in node if isinstance(c.tag, str)]


def norm_attrs(el):
    out = {}
    for k, v in el.attrib.items():
        if k == XSI_TYPE:
            prefix, _, name = v.rpartition(":")
            v = "{%s}%s" % (el.nsmap.get(prefix or None), name)
        elif k == XSI_NIL:
            v = "true" if v in ("true", "1") else v
        out[k] = v
    return out


def same_number(a, b):
    try:
        return float(a) == float(b)
    except ValueError:
        return False


def compare(a, b, path=""):
    """Namespace-aware equality; None and empty text are the same, as are two spellings of one double."""
    path = path + "/" + local(a.tag)
    if a.tag != b.tag:
        return "%s: element %s against %s" % (path, a.tag, b.tag)
    if norm_attrs(a) != norm_attrs(b):
        return "%s: attributes %s against %s" % (path, norm_attrs(a), norm_attrs(b))
    ca, cb = elements(a), elements(b)
    if not ca and not cb:
        ta, tb = a.text or "", b.text or ""
        if ta != tb and not same_number(ta, tb):
            return "%s: text %r against %r" % (path, ta, tb)
        return None
    if len(ca) != len(cb):
        return "%s: %d children %s against %d %s" % (
            path, len(ca), [local(c.tag) for c in ca], len(cb), [local(c.tag) for c in cb])
    for x, y in zip(ca, cb):
        d = compare(x, y, path)
        if d:
            return d
    return None


class Service:
    """One exported WSDL as zeep and lxml see it."""

    def __init__(self, name, wsdl_path, workdir):
        self.name = name
        self.client = zeep.Client(wsdl_path)
        self.binding = list(self.client.wsdl.bindings.values())[0]
        self.doc = etree.parse(wsdl_path)
        self.tns = self.doc.getroot().get("targetNamespace")
        self.enums = {}
        self.enum_seen = {}
        self.enum_answered = {}
        self.any_turn = 0
        self.any_answered = set()
        schemas = self.doc.getroot().findall("{%s}types/{%s}schema" % (WSDL, XS))
        files = {}
        for i, schema in enumerate(schemas):
            files[schema.get("targetNamespace")] = os.path.join(workdir, "%s.schema%d.xsd" % (name, i))
            for st in schema.findall("{%s}simpleType" % XS):
                values = [e.get("value") for e in st.iter("{%s}enumeration" % XS)]
                if values:
                    self.enums["{%s}%s" % (schema.get("targetNamespace"), st.get("name"))] = values
        for original in schemas:
            # Standalone, a schema takes the prefixes declared on the definitions along.
            schema = etree.Element(original.tag, attrib=dict(original.attrib),
                                   nsmap={**self.doc.getroot().nsmap, **original.nsmap})
            for child in original:
                schema.append(copy.deepcopy(child))
            for imp in schema.findall("{%s}import" % XS):
                imp.set("schemaLocation", files[imp.get("namespace")])
            etree.ElementTree(schema).write(files[schema.get("targetNamespace")])
        self.schema = etree.XMLSchema(etree.parse(files[self.tns]))
        self.actions = {}
        for op in self.doc.getroot().iter("{%s}operation" % "http://schemas.xmlsoap.org/wsdl/soap/"):
            self.actions[op.getparent().get("name")] = op.get("soapAction")
        # The contract the answers put in anyType members: the smallest of simple members only.
        simple = [t for t in self.client.wsdl.types.types
                  if isinstance(t, ComplexType) and t.qname and t.elements and not t.name.startswith("ArrayOf")
                  and all(not isinstance(e.type, ComplexType) and e.max_occurs == 1 for _, e in t.elements)]
        self.any_contract = min(simple, key=lambda t: (len(t.elements), str(t.qname))) if simple else None
        self.request_enums = self.enum_paths(lambda op: op.input.body.type)
        self.answer_enums = self.enum_paths(lambda op: op.output.body.type)
        # The answers beyond an operation's first: each sends every member of some enumerations.
        self.sweeps = collections.defaultdict(list)
        singles = collections.defaultdict(list)
        for qname, (op_name, path, through_array) in sorted(self.answer_enums.items()):
            if qname == ANY:
                # anyType members: a sweep sends each kind of ANY_VALUES in turn.
                values = [k for k, _ in ANY_VALUES]
                if through_array:
                    self.sweeps[op_name].append([(path, qname, None)])
                else:
                    self.sweeps[op_name] += [[(path, qname, m)] for m in range(len(values))]
            elif through_array:
                self.sweeps[op_name].append([(path, qname, None)])
            else:
                singles[op_name].append((path, qname))
        for op_name, paths in sorted(singles.items()):
            rounds = max(len(self.enums[q]) for _, q in paths)
            for m in range(rounds):
                self.sweeps[op_name].append([(p, q, m) for p, q in paths if m < len(self.enums[q])])

    def enum_paths(self, body_type):
        """The shortest way from an operation's message to each enumeration it reaches, preferring one through
        a repeated element: {enumeration: (operation, ((name, element), ...), through a repeated one)}."""
        best = {}
        visited = set()
        queue = collections.deque((op_name, body_type(op), (), False)
                                  for op_name, op in self.binding._operations.items())
        while queue:
            op_name, xsd_type, path, many = queue.popleft()
            key = (xsd_type.qname or id(xsd_type), many)  # the wrappers' types have no name
            if key in visited:
                continue
            visited.add(key)
            for name, el in xsd_type.elements:
                step = path + ((name, el),)
                repeated = many or el.max_occurs != 1
                qname = ANY if type(el.type) is AnyType else str(el.type.qname) if el.type.qname else ""
                if qname in self.enums or qname == ANY:
                    if qname not in best or (repeated and not best[qname][2]):
                        best[qname] = (op_name, step, repeated)
                elif isinstance(el.type, ComplexType):
                    queue.append((op_name, el.type, step, repeated))
        return best

    def validate(self, element):
        """lxml's schema check; libxml2 takes no xs:decimal of more than 24 digits, which XML Schema allows,
        so the .NET maximum (29 digits) is the only error it may report."""
        if self.schema.validate(element):
            return True
        return all("xs:decimal" in e.message and "79228162514264337593543950335" in e.message
                   for e in self.schema.error_log)

    def operation(self, name):
        return self.binding._operations[name]

    # -- values for zeep, read from our envelope by element name only --
    def value(self, xsd_type, el):
        if el.get(XSI_NIL) in ("true", "1"):
            return xsd.Nil
        if isinstance(xsd_type, ComplexType):
            # Set member by member: zeep's constructor would turn a Nil item of a list into an empty object.
            value = xsd_type()
            for name, child in xsd_type.elements:
                found = [c for c in elements(el) if local(c.tag) == name]
                if child.max_occurs != 1:
                    value[name] = [self.value(child.type, c) for c in found]
                elif found:
                    value[name] = self.value(child.type, found[0])
            return value
        if xsd_type.qname == etree.QName(XS, "anyType"):
            t = el.get(XSI_TYPE)
            if t:
                prefix, _, name = t.rpartition(":")
                typed = self.client.get_type("{%s}%s" % (el.nsmap.get(prefix or None), name))
                if isinstance(typed, ComplexType):
                    return xsd.AnyObject(typed, self.value(typed, el))
                return xsd.AnyObject(typed, el.text or "")
            return el.text or ""
        qname = str(xsd_type.qname) if xsd_type.qname else ""
        if qname in self.enums:
            self.enum_seen.setdefault(qname, set()).add(el.text)
        return el.text or ""

    def zeep_envelope(self, op_name, ours_body_child):
        op = self.operation(op_name)
        kwargs = {}
        for name, child in op.input.body.type.elements:
            found = [c for c in elements(ours_body_child) if local(c.tag) == name]
            if found:
                kwargs[name] = self.value(child.type, found[0])
        return self.client.create_message(self.client.service, op_name, **kwargs)

    # -- WCF-shaped answers --
    def answer(self, op_name, counter, call=0):
        """The answer to the call-th call of an operation: WCF-shaped data, then the enumeration sweeps."""
        op = self.operation(op_name)
        env = etree.Element("{%s}Envelope" % ENV, nsmap={"s": ENV})
        body = etree.SubElement(env, "{%s}Body" % ENV)
        response = etree.SubElement(body, "{%s}%sResponse" % (self.tns, op_name), nsmap={None: self.tns})
        (result_name, result_el), = op.output.body.type.elements
        ns = etree.QName(result_el.type.qname).namespace
        result = etree.SubElement(response, result_el.qname, nsmap={"a": ns, "i": XSI})
        if 0 < call <= len(self.sweeps[op_name]):
            plan = {}
            for path, qname, member in self.sweeps[op_name][call - 1]:
                self.add_path(plan, path[1:], self.enums.get(qname, ANY_VALUES), member)
            self.emit(result, result_el.type, plan, ["a"])
        else:
            self.fill(result, result_el.type, 0, counter, ["a"])
        expected = copy.deepcopy(result)
        for unknown in expected.iter("{*}" + UNKNOWN):
            unknown.getparent().remove(unknown)
        return etree.tostring(env, xml_declaration=True, encoding="utf-8"), expected

    def fill(self, node, xsd_type, depth, counter, letters):
        if isinstance(xsd_type, ComplexType):
            ns = None
            for i, (name, el) in enumerate(xsd_type.elements):
                n = next(counter)
                ns = etree.QName(el.qname).namespace
                if n % 9 == 4:
                    # A member this client does not know, before a known one: it must be skipped.
                    extra = etree.SubElement(node, "{%s}%s" % (ns, UNKNOWN))
                    etree.SubElement(extra, "{%s}Dentro" % ns).text = "x"
                if el.max_occurs != 1:
                    for j in range([0, 1, 3][n % 3]):
                        item = self.child(node, el.qname, letters)
                        if j == 1 and el.nillable:
                            item.set(XSI_NIL, "true")
                        else:
                            self.fill(item, el.type, depth + 1, counter, letters)
                    continue
                deep = depth >= 3 and isinstance(el.type, ComplexType)
                if el.is_optional and (n % 5 == 0 or (deep and not el.nillable)):
                    continue
                child = self.child(node, el.qname, letters)
                if el.nillable and (n % 5 == 1 or deep):
                    child.set(XSI_NIL, "true")
                    continue
                self.fill(child, el.type, depth + 1, counter, letters)
            return
        n = next(counter)
        qname = str(xsd_type.qname) if xsd_type.qname else ""
        if qname in self.enums:
            values = self.enums[qname]
            node.text = values[n % len(values)]
            self.enum_answered.setdefault(qname, set()).add(node.text)
            return
        name = etree.QName(qname).localname if qname else "string"
        if type(xsd_type) is AnyType or name == "anyType":
            kind, text = ANY_VALUES[self.any_turn % len(ANY_VALUES)]
            self.any_turn += 1
            self.any_answered.add(kind)
            # WCF declares the prefix on the element itself; a contract's namespace gets one of its own.
            parent = node.getparent()
            parent.remove(node)
            if kind == "contract":
                contract = self.any_contract
                prefix = "c%d" % len(letters)
                node = etree.SubElement(parent, node.tag,
                                        nsmap={prefix: etree.QName(contract.qname).namespace})
                node.set(XSI_TYPE, "%s:%s" % (prefix, etree.QName(contract.qname).localname))
                self.fill(node, contract, max(depth, 2), counter, letters + [prefix])
                return
            node = etree.SubElement(parent, node.tag, nsmap={"d": XS})
            node.set(XSI_TYPE, "d:" + kind)
            node.text = text
            return
        node.text = {
            "string": ["texto ção <&>", "", "Ünïcode ✓"][n % 3],
            "int": str([n, -2147483648, 2147483647][n % 3]),
            "long": str([n, -9223372036854775808, 9223372036854775807][n % 3]),
            "double": ["1.5", "-0.25", "1E+300", "INF"][n % 4],
            "boolean": ["true", "false"][n % 2],
            "decimal": ["79228162514264337593543950335", "-0.0000001", "12.5"][n % 3],
            "dateTime": ["9999-12-31T23:59:59.9999999", "0001-01-01T00:00:00Z",
                         "2024-03-01T08:30:00.1234567-03:00"][n % 3],
            "base64Binary": "AAE=",
        }.get(name, "x%d" % n)

    @staticmethod
    def add_path(plan, path, values, member):
        """Adds to plan (element name: text, plan or list of items) the way down path to values[member], or
        (member None) to every value in turn, one per item of the first repeated element on the way."""
        (name, el), rest = path[0], path[1:]
        if el.max_occurs == 1:
            if not rest:
                plan[name] = values[member]
            else:
                Service.add_path(plan.setdefault(name, {}), rest, values, member)
            return
        items = plan.setdefault(name, [])
        for m in (range(len(values)) if member is None else [member]):
            if not rest:
                items.append(values[m])
            else:
                items.append({})
                Service.add_path(items[-1], rest, values, m)

    def emit(self, node, xsd_type, plan, letters):
        for name, el in xsd_type.elements:
            if name not in plan:
                continue
            value = plan[name]
            for item in value if isinstance(value, list) else [value]:
                child = self.child(node, el.qname, letters)
                if isinstance(item, dict):
                    self.emit(child, el.type, item, letters)
                elif type(el.type) is AnyType:
                    self.fill(child, el.type, 2, counter_from(0), letters)
                else:
                    child.text = item
                    self.enum_answered.setdefault(str(el.type.qname), set()).add(item)

    def child(self, node, qname, letters):
        ns = etree.QName(qname).namespace
        if ns in node.nsmap.values():
            return etree.SubElement(node, qname)
        letter = "b" if len(letters) == 1 else "d%dp1" % len(letters)
        letters.append(letter)
        return etree.SubElement(node, qname, nsmap={letter: ns})


def counter_from(start):
    n = start
    while True:
        yield n
        n += 1


def coverage(services, reached, sent):
    """(members sent, members reached) over the four bindings, and the first few members never sent."""
    total = covered = 0
    missing = []
    for name in INTERFACES:
        service = services[name]
        for qname in getattr(service, reached):
            if qname == ANY:
                continue
            values = set(service.enums[qname])
            got = values & getattr(service, sent).get(qname, set())
            total += len(values)
            covered += len(got)
            missing += ["%s %s %s" % (name, etree.QName(qname).localname, v) for v in sorted(values - got)]
    return covered, total, missing


def check_envelopes(services, workdir):
    out = os.path.join(workdir, "envelopes")
    compared = 0
    for name in INTERFACES:
        service = services[name]
        for op_name in service.binding._operations:
            variants = sorted(os.path.basename(p)[len(name) + len(op_name) + 2:-4]
                              for p in glob.glob(os.path.join(out, "%s.%s.*.xml" % (name, op_name))))
            if not {"v0", "v1", "v2"} <= set(variants):
                fail("%s.%s: envelopes %s" % (name, op_name, variants))
            for variant in variants:
                base = os.path.join(out, "%s.%s.%s" % (name, op_name, variant))
                ours = etree.parse(base + ".xml").getroot()
                ours_child = elements(elements(ours)[0])[0]
                theirs = service.zeep_envelope(op_name, ours_child)
                theirs_child = elements(theirs.find("{%s}Body" % ENV))[0]
                diff = compare(ours_child, theirs_child)
                if diff:
                    fail("%s.%s %s: our envelope differs from zeep's: %s" % (name, op_name, variant, diff))
                if not service.validate(ours_child):
                    fail("%s.%s %s: invalid against the WSDL: %s" % (name, op_name, variant,
                                                                    service.schema.error_log.last_error))
                with open(base + ".action") as f:
                    if f.read() != service.actions[op_name]:
                        fail("%s.%s: SOAPAction differs from the WSDL's" % (name, op_name))
                if ours.tag != "{%s}Envelope" % ENV or local(elements(ours)[0].tag) != "Body":
                    fail("%s.%s: not a SOAP 1.1 envelope" % (name, op_name))
                compared += 1
    print("envelopes compared with zeep: %d" % compared)
    sent, reached, missing = coverage(services, "request_enums", "enum_seen")
    print("enumeration members sent in requests (per binding): %d of the %d they reach" % (sent, reached))
    if missing:
        fail("%d enumeration members never sent in a request: %s" % (len(missing), ", ".join(missing[:10])))
    return compared


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    services = {}
    sent = {}
    calls = collections.Counter()
    counter = counter_from(1)
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/xml; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        if length > 10 << 20:
            self.reply(413, b"too large", "text/plain")
            return
        body = self.rfile.read(length)
        parts = self.path.strip("/").split("/")
        if parts[0] == "bad":
            return self.bad(parts[1])
        service = self.services[parts[0]]
        if self.headers.get("Content-Type") != "text/xml; charset=utf-8":
            fail("%s: content type %s" % (self.path, self.headers.get("Content-Type")))
        request = etree.fromstring(body)
        op_el = elements(elements(request)[0])[0]
        op_name = local(op_el.tag)
        if self.headers.get("SOAPAction") != '"%s"' % service.actions.get(op_name):
            fail("%s.%s: SOAPAction %s" % (service.name, op_name, self.headers.get("SOAPAction")))
        if not service.validate(op_el):
            fail("%s.%s: request invalid: %s" % (service.name, op_name, service.schema.error_log.last_error))
        try:
            with self.lock:
                key = "%s.%s" % (service.name, op_name)
                call = self.calls[key]
                self.calls[key] += 1
                answer, expected = service.answer(op_name, self.counter, call)
                self.sent["%s.k%d" % (key, call)] = expected
        except Exception as e:  # a fault of this script, reported as such
            fail("%s.%s: the server could not answer: %r" % (service.name, op_name, e))
            self.reply(500, b"", "text/plain")
            return
        self.reply(200, answer)

    def bad(self, mode):
        tns = "http://tempuri.org/"
        op = "ConfirmarIntegracaoCTeComplementar"
        fault = ('<s:Envelope xmlns:s="%s"><s:Body><s:Fault><faultcode>s:Client</faultcode>'
                 '<faultstring xml:lang="pt-BR">Protocolo inexistente</faultstring>'
                 '<detail><Erro xmlns="urn:x"><Codigo>42</Codigo></Erro></detail></s:Fault></s:Body></s:Envelope>'
                 % ENV).encode()
        if mode == "malformed":
            self.reply(200, b"<s:Envelope xmlns:s='%s'><s:Body <<a></s:Body>" % ENV.encode())
        elif mode == "html":
            self.reply(200, b"<html><body><h1>Erro</h1></body></html>", "text/html")
        elif mode == "fault500":
            self.reply(500, fault)
        elif mode == "plain500":
            self.reply(500, b"Internal Server Error: servidor em manutencao", "text/plain")
        elif mode == "fault200":
            self.reply(200, fault)
        elif mode == "wrongns":
            self.reply(200, ('<s:Envelope xmlns:s="%s"><s:Body><%sResponse xmlns="http://outro.org/">'
                             '</%sResponse></s:Body></s:Envelope>' % (ENV, op, op)).encode())
        elif mode == "badint":
            self.reply(200, ('<s:Envelope xmlns:s="%s"><s:Body><%sResponse xmlns="%s"><%sResult '
                             'xmlns:a="http://schemas.datacontract.org/2004/07/RUV.WebService">\n'
                             '<a:CodigoMensagem>doze</a:CodigoMensagem></%sResult></%sResponse></s:Body>'
                             '</s:Envelope>' % (ENV, op, tns, op, op, op)).encode())
        elif mode == "deep":
            depth = 5000
            self.reply(200, ('<s:Envelope xmlns:s="%s"><s:Body><%sResponse xmlns="%s"><%sResult>%s%s</%sResult>'
                             '</%sResponse></s:Body></s:Envelope>'
                             % (ENV, op, tns, op, "<x>" * depth, "</x>" * depth, op, op)).encode())
        elif mode == "entity":
            lol = ('<?xml version="1.0"?><!DOCTYPE s:Envelope [<!ENTITY a "aaaaaaaaaa">'
                   + "".join('<!ENTITY %s "%s">' % (chr(98 + i), ("&%s;" % chr(97 + i)) * 10) for i in range(8))
                   + ']><s:Envelope xmlns:s="%s"><s:Body><%sResponse xmlns="%s"><%sResult '
                   'xmlns:a="http://schemas.datacontract.org/2004/07/RUV.WebService"><a:Mensagem>&i;</a:Mensagem>'
                   '</%sResult></%sResponse></s:Body></s:Envelope>' % (ENV, op, tns, op, op, op))
            self.reply(200, lol.encode())
        elif mode == "huge":
            size = 100 << 20
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b" " * (1 << 20)
            try:
                for _ in range(100):
                    self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif mode == "hang":
            time.sleep(20)
        else:
            self.reply(404, b"?", "text/plain")


def run_host(host, url, timeout="3"):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    p = subprocess.run([host, "soap", "call", "--interface", "ICTe", "--operation",
                        "ConfirmarIntegracaoCTeComplementar", "--url", url, "--param", "protocoloCTe=1",
                        "--timeout", timeout], capture_output=True, text=True, timeout=60, env=env)
    return p.returncode, p.stdout, p.stderr


def check_bad_input(host, port, tls_port, refused_port):
    base = "http://127.0.0.1:%d/bad/" % port
    cases = [
        ("malformed", base + "malformed", ["XML inválido"]),
        ("HTML error page", base + "html", ["não é um envelope SOAP 1.1"]),
        ("HTTP 500 with a fault", base + "fault500", ["Falha SOAP", "s:Client", "Protocolo inexistente",
                                                      "Codigo>42</"]),
        ("HTTP 500 without a fault", base + "plain500", ["erro HTTP", "HTTP 500", "servidor em manutencao"]),
        ("HTTP 200 with a fault", base + "fault200", ["Falha SOAP", "Protocolo inexistente"]),
        ("wrong namespace", base + "wrongns", ["Esperado {http://tempuri.org/}"]),
        ("bad int", base + "badint",
         ["doze", "/Envelope/Body/ConfirmarIntegracaoCTeComplementarResponse/"
                  "ConfirmarIntegracaoCTeComplementarResult/CodigoMensagem", "linha 2"]),
        ("deep nesting", base + "deep", ["Aninhamento além de 64 níveis"]),
        ("entity expansion", base + "entity", ["DTD e entidades não são aceitos"]),
        ("100 MB answer", base + "huge", ["resposta grande demais"]),
        ("never answers", base + "hang", ["tempo esgotado"]),
        ("connection refused", "http://127.0.0.1:%d/ICTe" % refused_port, ["falha de conexão"]),
    ]
    if tls_port:
        cases.append(("self-signed certificate", "https://127.0.0.1:%d/ICTe" % tls_port, ["falha de TLS"]))
    for title, url, words in cases:
        start = time.monotonic()
        code, out, err = run_host(host, url, "2")
        took = time.monotonic() - start
        if code != 1:
            fail("%s: exit %d, stdout %r, stderr %r" % (title, code, out[:200], err[:300]))
            continue
        for w in words:
            if w not in err:
                fail("%s: %r not in %r" % (title, w, err[:400]))
        if title not in ("bad int", "deep nesting", "entity expansion", "wrong namespace", "malformed",
                         "HTML error page") and (url not in err or "ICTe.ConfirmarIntegracaoCTeComplementar" not in err):
            fail("%s: the message does not name the URL and the operation: %r" % (title, err[:300]))
        if took > 15:
            fail("%s: took %.1f s" % (title, took))
    print("bad answers checked: %d" % len(cases))


def self_signed(workdir):
    if not shutil.which("openssl"):
        return None
    cert, key = os.path.join(workdir, "cert.pem"), os.path.join(workdir, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "1", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True, timeout=60)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    return ctx


def main():
    probe, host = sys.argv[1], sys.argv[2]
    for var in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
        os.environ.pop(var, None)
    os.environ["no_proxy"] = "127.0.0.1"
    workdir = tempfile.mkdtemp(prefix="soap-zeep-")
    servers = []
    try:
        subprocess.run([probe, "envelopes", os.path.join(workdir, "envelopes")], check=True, timeout=300,
                       stdout=subprocess.DEVNULL)
        services = {}
        for name in INTERFACES:
            services[name] = Service(name, os.path.join(workdir, "envelopes", name + ".wsdl"), workdir)
            count = len(services[name].binding._operations)
            print("zeep loaded %s.wsdl: %d operations" % (name, count))
        total_ops = sum(len(s.binding._operations) for s in services.values())
        if total_ops != 188:
            fail("the four WSDLs hold %d operations, not 188" % total_ops)
        check_envelopes(services, workdir)

        Handler.services = services
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        server.daemon_threads = True
        servers.append(server)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        port = server.server_address[1]

        results = os.path.join(workdir, "results")
        plan = os.path.join(workdir, "calls")
        with open(plan, "w") as f:
            for name in INTERFACES:
                for op_name, sweeps in sorted(services[name].sweeps.items()):
                    f.write("%s %s %d\n" % (name, op_name, 1 + len(sweeps)))
        subprocess.run([probe, "call", "http://127.0.0.1:%d" % port, results, plan], timeout=600,
                       stdout=subprocess.DEVNULL)
        checked = 0
        for key, expected in sorted(Handler.sent.items()):
            path = os.path.join(results, key + ".result.xml")
            if not os.path.exists(path):
                err = open(os.path.join(results, key + ".error")).read() if os.path.exists(
                    os.path.join(results, key + ".error")) else "no result"
                fail("%s: call failed: %s" % (key, err[:300]))
                continue
            ours = etree.parse(path).getroot()
            diff = compare(ours, expected)
            if diff:
                fail("%s: decoded and written again differs from what the server sent: %s" % (key, diff))
            checked += 1
        if len(Handler.calls) != 188:
            fail("the server answered %d operations, not 188" % len(Handler.calls))
        print("answers decoded and compared: %d" % checked)
        sent, reached, missing = coverage(services, "answer_enums", "enum_answered")
        print("enumeration members sent in answers (per binding): %d of the %d they reach" % (sent, reached))
        if missing:
            fail("%d enumeration members never sent in an answer: %s" % (len(missing), ", ".join(missing[:10])))
        members = sum(len(v) for s in services.values() for v in s.enums.values())
        both = sum(len(set(v) & (s.enum_seen.get(k, set()) | s.enum_answered.get(k, set())))
                   for s in services.values() for k, v in s.enums.items())
        print("enumeration members sent in a request or an answer: %d of %d" % (both, members))
        kinds = {k for k, _ in ANY_VALUES}
        if services["ICargas"].any_answered != kinds:
            fail("anyType kinds never answered: %s" % sorted(kinds - services["ICargas"].any_answered))
        if both != members:
            fail("%d enumeration members never sent" % (members - both))

        tls = self_signed(workdir)
        tls_port = None
        if tls:
            tls_server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
            tls_server.daemon_threads = True
            tls_server.socket = tls.wrap_socket(tls_server.socket, server_side=True)
            servers.append(tls_server)
            threading.Thread(target=tls_server.serve_forever, daemon=True).start()
            tls_port = tls_server.server_address[1]
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        refused_port = s.getsockname()[1]
        s.close()
        check_bad_input(host, port, tls_port, refused_port)
    finally:
        for server in servers:
            server.shutdown()
            server.server_close()
        shutil.rmtree(workdir, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures), file=sys.stderr)
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
