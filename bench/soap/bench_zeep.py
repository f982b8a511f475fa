#!/usr/bin/python3
"""zeep's side of bench_soap_page: decode and serialise the same page with the type from our WSDL.
usage: bench_zeep.py WSDL XML NAMESPACE NAME; prints the best decode and serialise times in ms, each as CPU
time of the process and as wall time."""
import sys
import time

from lxml import etree
import zeep

wsdl, path, ns, name = sys.argv[1:5]
client = zeep.Client(wsdl)
xsd_type = client.get_type("{%s}%s" % (ns, name))
with open(path, "rb") as f:
    data = f.read()


def best(runs, action):
    result, cpu, wall = None, float("inf"), float("inf")
    for _ in range(runs):
        start_cpu, start = time.process_time(), time.perf_counter()
        result = action()
        cpu = min(cpu, (time.process_time() - start_cpu) * 1e3)
        wall = min(wall, (time.perf_counter() - start) * 1e3)
    return result, (cpu, wall)


# Parsing the bytes is part of decoding, as it is for ours.
value, read = best(2, lambda: xsd_type.parse_xmlelement(etree.fromstring(data), client.wsdl.types))


def serialise():
    node = etree.Element(etree.QName(ns, name))
    xsd_type.render(node, value)
    return etree.tostring(node)


_, write = best(2, serialise)
print("%.1f %.1f %.1f %.1f" % (read + write))
