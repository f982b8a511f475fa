#pragma once

#include <corvanta/core/format.h>
#include <corvanta/report/datasource.h>
#include <corvanta/report/page.h>

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace fixtures {

using corvanta::core::Variant;

inline QString groupedDefinition() {
    return qEnvironmentVariable("CORVANTA_SOURCE_DIR") + QStringLiteral("/tests/report/data/grouped.xml");
}

inline QString longDescription() {
    return QStringLiteral("Costela bovina resfriada em peças inteiras embaladas a vácuo para exportação");
}

//! The rows of grouped.xml: family "A - Bovinos" with three products (the second with a description that
//! wraps, the third without price), then "B - Suínos" with twelve.
inline void fillGrouped(corvanta::report::RowsDataSource& rows) {
    rows.setFieldNames({QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("FAMILIA"),
                        QStringLiteral("PRECO")});
    rows.addRow({1, "Alcatra", "A - Bovinos", 1234.5});
    rows.addRow({2, longDescription(), "A - Bovinos", -2.0});
    rows.addRow({3, "Cupim", "A - Bovinos", Variant()});
    for (int i = 4; i <= 15; ++i)
        rows.addRow({i, QStringLiteral("Produto %1").arg(i), "B - Suínos", double(i)});
}

//! The rows of grouped.xml followed by a long third family: about twenty pages of 100 x 80 mm.
inline void fillManyPages(corvanta::report::RowsDataSource& rows) {
    fillGrouped(rows);
    for (int i = 16; i <= 250; ++i)
        rows.addRow({i, QStringLiteral("Produto %1").arg(i), "C - Aves", double(i)});
}

//! What a data source throws when its connection goes away mid-run.
class SourceLost : public std::runtime_error {
public:
    SourceLost() : std::runtime_error("ORA-03113: fim de arquivo no canal de comunicação") {}
};

//! Rows that throw SourceLost when the cursor reaches row failAt (0 is the first row, so opening
//! fails); a negative failAt never fails.
class FailingRows : public corvanta::report::RowsDataSource {
public:
    int failAt = -1;
    void first() override {
        RowsDataSource::first();
        reached(0);
    }
    void next() override {
        RowsDataSource::next();
        reached(++row_);
    }

private:
    void reached(int row) {
        row_ = row;
        if (row == failAt)
            throw SourceLost();
    }
    int row_ = 0;
};

//! The plants' regional settings, whatever the machine has.
inline void usePlantSettings() {
    auto& fs = corvanta::core::formatSettings();
    fs = corvanta::core::FormatSettings();
}

//! Every primitive of a component over the pages, with the page number.
inline QList<QPair<int, const corvanta::report::Primitive*>> itemsOf(const corvanta::report::Document& doc,
                                                                     const QString& component) {
    QList<QPair<int, const corvanta::report::Primitive*>> out;
    for (const auto& page : doc.pages())
        for (const auto* p : page.itemsOf(component))
            out << qMakePair(page.number, p);
    return out;
}

} // namespace fixtures
