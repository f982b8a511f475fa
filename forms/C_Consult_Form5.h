#pragma once

#include "forms/C_Form5.h"

namespace corvanta::db {
class Query;
}
namespace corvanta::ui {
class PrintDialog;
}
namespace Ui {
class TF_Consult_Form5;
}

//! A consultation screen: locate, details, print and (hidden) chart buttons after the exit button,
//! and title-click sorting for its data grids.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QFrame* ToolButton1;
    QToolButton* B_Localiza;
    QToolButton* b_detalhe;
    QToolButton* b_imprime;
    QToolButton* b_grafico;
    //! The printer dialog, for descendants.
    corvanta::ui::PrintDialog* PrintDialog1;

    //! Sorts the grid's query by the clicked column: DataSet is the grid's query, whose SQL follows
    //! the marker convention of the search dialogs, FieldName the column's field. Rewrites the lines
    //! from the last ORDER BY marker on into the marker and "ORDER BY" with the name quoted (double
    //! quotes doubled), then opens the query again under the hourglass. A failure to open propagates;
    //! the SQL keeps the new lines.
    static void CliqueTitulo(corvanta::db::Query& DataSet, const QString& FieldName);

public slots:
    //! Takes the focus from every control, so the one being edited runs its exit handler (a failure
    //! there goes to the application's handler and does not stop the click). Descendants call it
    //! first, then search.
    virtual void B_LocalizaClick(QObject* Sender);

private:
    std::unique_ptr<Ui::TF_Consult_Form5> ui;
};
