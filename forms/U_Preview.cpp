#include "forms/U_Preview.h"

#include "forms/C_Global_Form5.h"
#include "forms/NumEdit.h"
#include "ui_U_Preview.h"

#include <corvanta/report/report.h>
#include <corvanta/report/viewer.h>
#include <corvanta/ui/application.h>
#include <corvanta/ui/guard.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

using corvanta::report::ReportViewer;
using corvanta::ui::connectGuarded;

TF_Preview* F_Preview = nullptr;

namespace {

// Zoom choices that set a percentage, by their text.
const std::pair<const char*, int> kPercentages[] = {
    {"Tamanho Normal", 100}, {"10%", 10}, {"25%", 25}, {"50%", 50}, {"75%", 75}, {"100%", 100}, {"150%", 150},
};

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : corvanta::ui::Form(parent), ui(std::make_unique<Ui::TF_Preview>()) {
    ui->setupUi(this);
    ppViewer1 = ui->ppViewer1;
    Panel1 = ui->Panel1;
    L_Status = ui->L_Status;
    ToolBar1 = ui->ToolBar1;
    B_Sair = ui->B_Sair;
    B_Imprime = ui->B_Imprime;
    ToolButton7 = ui->ToolButton7;
    Panel4 = ui->Panel4;
    Panel2 = ui->Panel2;
    Label2 = ui->Label2;
    SpeedButton3 = ui->SpeedButton3;
    SpeedButton4 = ui->SpeedButton4;
    NumEdit1 = ui->NumEdit1;
    SpeedButton5 = ui->SpeedButton5;
    SpeedButton6 = ui->SpeedButton6;
    Panel3 = ui->Panel3;
    Label3 = ui->Label3;
    AdrockComboBox1 = ui->AdrockComboBox1;
    Imprime1 = ui->Imprime1;
    Irparapgina1 = ui->Irparapgina1;
    Zoom1 = ui->Zoom1;
    Sair1 = ui->Sair1;
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);

    ToolBar1->addWidget(B_Sair);
    ToolBar1->addWidget(B_Imprime);
    ToolBar1->addWidget(ToolButton7);
    ToolBar1->addWidget(Panel4);
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QToolButton* b : {B_Sair, B_Imprime})
        b->setIconSize(QSize(24, 24));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));

    ppViewer1->setPageMargin(30);
    ppViewer1->setZoomPercentage(100);
    ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);

    NumEdit1->setAlignment(TNumEdit::taCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    // The form sees the field's menu shortcuts before the field does.
    NumEdit1->installEventFilter(this);
    // and the zoom list's keys while it is open.
    AdrockComboBox1->view()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Imprime1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Irparapgina1);
    PopupMenu1->addAction(Zoom1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Sair1);
    for (QAction* a : {Imprime1, Irparapgina1, Zoom1, Sair1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(this, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });
    connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    connectGuarded(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    connectGuarded(Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(Irparapgina1); });
    connectGuarded(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(Zoom1); });
    connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
    connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
    connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
    connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });
    connectGuarded(NumEdit1, &TNumEdit::OnEnter, this, [this] { NumEdit1Enter(NumEdit1); });
    connectGuarded(NumEdit1, &TNumEdit::OnExit, this, [this] { NumEdit1Exit(NumEdit1); });
    connectGuarded(NumEdit1, &TNumEdit::OnKeyDown, this,
                   [this](int& Key, Qt::KeyboardModifiers Shift) { NumEdit1KeyDown(NumEdit1, Key, Shift); });
    connectGuarded(AdrockComboBox1, &QComboBox::activated, this,
                   [this] { AdrockComboBox1Change(AdrockComboBox1); });
    connectGuarded(ppViewer1, &ReportViewer::pageChanged, this, [this] { ppViewer1PageChange(ppViewer1); });
    connectGuarded(ppViewer1, &ReportViewer::statusChanged, this,
                   [this] { ppViewer1StatusChange(ppViewer1); });
}

TF_Preview::~TF_Preview() {
    NumEdit1->removeEventFilter(this);
    AdrockComboBox1->view()->removeEventFilter(this);
    if (F_Preview == this)
        F_Preview = nullptr;
}

void TF_Preview::Execute(corvanta::report::Report& Report) {
    ppViewer1->setReport(&Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

void TF_Preview::showEvent(QShowEvent* e) {
    fitToFont(this);
    keepControlsVisible(this, ToolBar1, nullptr);
    corvanta::ui::Form::showEvent(e);
    if (!e->spontaneous())
        FormShow(this);
}

void TF_Preview::FormShow(QObject*) {
    Executed = false;
    // The viewer already starts at page width: no change handler.
    AdrockComboBox1->setCurrentIndex(AdrockComboBox1->findText(QStringLiteral("Largura da Página")));
    // The first control in tab order: entering it as the form opens generates the report.
    NumEdit1->setFocus(Qt::TabFocusReason);
}

bool TF_Preview::guardedEventFilter(QObject* watched, QEvent* e) {
    if (watched == NumEdit1) {
        // The pop-up menu's shortcuts win over the field's own keys (Ctrl+Z is not its undo).
        if (e->type() == QEvent::ShortcutOverride) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const QKeySequence typed(k->keyCombination());
            for (QAction* a : PopupMenu1->actions())
                if (!a->isSeparator() && a->shortcut() == typed)
                    return true;
        }
    }
    if (watched == AdrockComboBox1->view() && e->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Esc in the open zoom list closes the list only, not the preview through "Sair".
        e->accept();
        return true;
    }
    return corvanta::ui::Form::guardedEventFilter(watched, e);
}

void TF_Preview::B_SairClick(QObject*) {
    close();
}

void TF_Preview::Sair1Click(QObject*) {
    B_Sair->click();
}

void TF_Preview::B_ImprimeClick(QObject*) {
    ppViewer1->print();
}

void TF_Preview::Imprime1Click(QObject*) {
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click(QObject*) {
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject*) {
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::SpeedButton3Click(QObject*) {
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject*) {
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject*) {
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject*) {
    ppViewer1->lastPage();
}

void TF_Preview::NumEdit1Enter(QObject*) {
    // The window repaints during the run, and a focus change then may enter the field again.
    if (Executed || generationPending || ppViewer1->isGenerating())
        return;
    if (!ppViewer1->report())
        return;
    // The run starts from the window's own loop, not while the window is being shown: it processes
    // events as it goes, and a modal window closed before its loop runs would wait forever.
    generationPending = true;
    QTimer::singleShot(0, this, [this] {
        corvanta::ui::Application::instance().guard([this] {
            generationPending = false;
            if (Executed || ppViewer1->isGenerating() || !isVisible() || !ppViewer1->report())
                return;
            ppViewer1->generate();
            Executed = true;
        });
    });
}

void TF_Preview::NumEdit1Exit(QObject*) {
    // The value as text, then that text as a whole number, as the user typed it.
    const QString text = QString::number(NumEdit1->Value(), 'g', 15);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' não é um número de página válido").arg(text).toStdString());
    ppViewer1->gotoPage(page);
    // A page beyond either end shows the nearest one; the field shows the page shown.
    if (ppViewer1->absolutePageNo() > 0 && int(NumEdit1->Value()) != ppViewer1->absolutePageNo())
        NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::NumEdit1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers Shift) {
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    const bool ctrlAlone = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(NumEdit1);
        break;
    case Qt::Key_PageUp:
        if (vertical->value() <= vertical->minimum()) {
            ppViewer1->priorPage();
            vertical->setValue(vertical->maximum());
        } else {
            vertical->setValue(vertical->value() - 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        if (vertical->value() >= vertical->maximum()) {
            ppViewer1->nextPage();
            vertical->setValue(vertical->minimum());
        } else {
            vertical->setValue(vertical->value() + 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_Home:
        if (ctrlAlone)
            ppViewer1->firstPage();
        else
            vertical->setValue(vertical->minimum());
        break;
    case Qt::Key_End:
        if (ctrlAlone)
            ppViewer1->lastPage();
        else
            vertical->setValue(vertical->maximum());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    default:
        return;
    }
    Key = 0;
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    const QString choice = AdrockComboBox1->currentText();
    if (choice == QStringLiteral("Largura da Página")) {
        ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    } else if (choice == QStringLiteral("Página Inteira")) {
        ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    } else {
        for (const auto& [text, percent] : kPercentages)
            if (choice == QString::fromUtf8(text))
                ppViewer1->setZoomPercentage(percent);
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange(QObject*) {
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*) {
    L_Status->setText(ppViewer1->statusText());
}
