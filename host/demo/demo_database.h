#pragma once

#include <QString>

namespace corvanta::host::demo {

//! How many rows the seed writes: Small for tests and a first look (a few hundred rows per table),
//! Medium for a realistic plant, Large for benchmarks (about 100,000 products and invoices).
enum class Size { Small, Medium, Large };

//! What a demo database is made with.
struct DemoOptions {
    Size size = Size::Small;
    //! The QUENO_USER role's password, from the installation settings; stored only as a salted hash.
    QString rolePassword;
};

//! Creates and seeds a demo database at path. Throws std::runtime_error (Portuguese message) when a
//! file already exists there, when rolePassword is empty or when the file cannot be written; a failed
//! creation leaves no file behind.
void createDemoDatabase(const QString& path, const DemoOptions& options);

//! The PBKDF2 cost of the role password hashes this process makes, at creation and when a login
//! upgrades an older hash (0: today's recommended 600,000 iterations, the default). Tests that make
//! many databases lower it; the product never does.
void setPasswordHashCost(int iterations);

//! Registers the server routines on every SQLite connection the process opens from now on; idempotent.
void installServerRoutines();

} // namespace corvanta::host::demo
