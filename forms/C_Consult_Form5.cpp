/*
 * Adds the consultation buttons to the tool bar built by the base forms and rewrites a query's
 * ORDER BY when a grid title is clicked. The base constructors run first and leave the separator
 * and the exit button in place; this constructor inserts its controls between those two. A click
 * on the locate button goes through a virtual slot, so a descendant's search runs from the
 * connection made here. The sorting is static and keeps no state but the query's own SQL lines.
 */
#include "forms/C_Consult_Form5.h"

#include "ui_C_Consult_Form5.h"

#include <corvanta/db/query.h>
#include <corvanta/ui/cursor.h>
#include <corvanta/ui/guard.h>
#include <corvanta/ui/printdialog.h>

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

using corvanta::ui::connectGuarded;

namespace {

const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent)
    : TF_Single_Form5(parent), ui(std::make_unique<Ui::TF_Consult_Form5>()) {
    // The base form's setupUi has already named this object, and generated code names only an
    // object without a name; clearing it lets this form's name be set.
    setObjectName(QString());
    ui->setupUi(this);
    ToolButton1 = ui->ToolButton1;
    B_Localiza = ui->B_Localiza;
    b_detalhe = ui->b_detalhe;
    b_imprime = ui->b_imprime;
    b_grafico = ui->b_grafico;
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    const std::pair<QToolButton*, QStyle::StandardPixmap> buttons[] = {
        {B_Localiza, QStyle::SP_FileDialogContentsView},
        {b_detalhe, QStyle::SP_FileDialogDetailedView},
        {b_imprime, QStyle::SP_DriveFDIcon},
        {b_grafico, QStyle::SP_FileDialogInfoView},
    };
    // Each insertion lands directly before the separator, so the order of calls is the order on
    // screen: exit, ToolButton1, then the table above from top to bottom.
    addToToolBar(ToolButton1, Panel_Separator_1);
    for (const auto& [button, pixmap] : buttons) {
        applyButtonLook(button);
        button->setIcon(style()->standardIcon(pixmap));
        addToToolBar(button, Panel_Separator_1);
    }
    // Hidden through its tool-bar action: a widget inside a tool bar is shown and hidden by it.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == b_grafico)
            a->setVisible(false);

    PrintDialog1 = new corvanta::ui::PrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));

    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(B_Localiza); });
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick(QObject*) {
    setActiveControl(nullptr);
}

void TF_Consult_Form5::CliqueTitulo(corvanta::db::Query& DataSet, const QString& FieldName) {
    corvanta::ui::HourglassCursor hourglass;
    QStringList sql = DataSet.sql();
    qsizetype marker = -1;
    for (qsizetype i = 0; i < sql.size(); ++i)
        if (sql[i].contains(kOrderByMarker))
            marker = i;
    if (marker > 0)
        sql.erase(sql.begin() + marker, sql.end());
    else
        sql.append(kWhereMarker);
    QString quoted = FieldName;
    // A field named A"B becomes "A""B", one quoted identifier.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    sql.append(kOrderByMarker);
    sql.append(QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"'));
    DataSet.setSql(sql);
    DataSet.open();
}
