#pragma once

#include "demo_database.h"

#include <QByteArray>

struct sqlite3;

namespace corvanta::host::demo {

//! Fills a freshly created demo schema with the data of a meat-packing plant: the same rows for the
//! same size on every run. The caller owns the transaction. Throws RoutineError on a database failure.
void seedDemoData(sqlite3* db, Size size);

//! A small 24-bit BMP image (the company's logo) in the company's colour.
QByteArray logoBitmap(int width, int height, quint32 rgb);

} // namespace corvanta::host::demo
