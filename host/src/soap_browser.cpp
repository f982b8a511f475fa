/*
 * Fills a tree with the registered SOAP interfaces, their operations and the types from the same
 * units, and describes or calls the item chosen. Each tree item carries, as item data, the
 * argument list that makes soapCommand describe it; an operation also carries its interface and
 * its name. A change of the current item runs descreve, which writes the description and then has
 * montaChamada rebuild the call form. The editors of that form carry the parameter's name as
 * object name, and that is how chama finds their values. The stored chamada_ is never sent: chama
 * takes just the two names from it and builds a new call.
 */
#include "soap_browser.h"

#include "soap_command.h"

#include <corvanta/soap/client.h>
#include <corvanta/soap/registry.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvanta::host {

namespace {

using namespace corvanta::soap;

// The arguments of the soap command that describe an item.
constexpr int kArgumentos = Qt::UserRole;
// On an operation: its interface and its name.
constexpr int kOperacao = Qt::UserRole + 1;

// A null type gives "(nenhum)", so the result type of an operation can be passed without a check.
QString nomeXml(const TypeInfo* tipo) {
    if (!tipo)
        return QStringLiteral("(nenhum)");
    if (tipo->kind() == TypeKind::Scalar)
        return tipo->name();
    // Other kinds show the name they were registered with; an unregistered type falls back to its
    // own name.
    const TypeEntry* e = remotableTypeRegistry().entryOf(tipo);
    return e ? e->xmlName() : tipo->name();
}

// Needs a non-null type, unlike nomeXml. Kinds without a case of their own, scalars among them,
// end as "tipo básico".
QString tipoDe(const TypeInfo* tipo) {
    switch (tipo->kind()) {
    case TypeKind::Enumeration:
        return QStringLiteral("enumeração");
    case TypeKind::Array:
        return QStringLiteral("array");
    case TypeKind::Class:
        return QStringLiteral("classe");
    case TypeKind::Interface:
        return QStringLiteral("interface");
    default:
        return QStringLiteral("tipo básico");
    }
}

} // namespace

NavegadorServicos::NavegadorServicos(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NavegadorServicos"));
    setWindowTitle(QStringLiteral("Serviços (SOAP)"));
    setWindowFlag(Qt::Window);
    resize(1000, 620);
    auto* caixa = new QHBoxLayout(this);
    auto* divisor = new QSplitter(this);
    arvore_ = new QTreeWidget(divisor);
    arvore_->setHeaderLabels({QStringLiteral("Registro"), QStringLiteral("Detalhe")});
    abas_ = new QTabWidget(divisor);
    descricao_ = new QPlainTextEdit(abas_);
    descricao_->setReadOnly(true);
    descricao_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    abas_->addTab(descricao_, QStringLiteral("Descrição"));
    auto* painel = new QWidget(abas_);
    auto* vertical = new QVBoxLayout(painel);
    operacao_ = new QLabel(QStringLiteral("Escolha uma operação na árvore."), painel);
    vertical->addWidget(operacao_);
    auto* endereco = new QFormLayout;
    url_ = new QLineEdit(painel);
    url_->setObjectName(QStringLiteral("url"));
    url_->setPlaceholderText(QStringLiteral("http://servidor/Servico.svc"));
    endereco->addRow(QStringLiteral("URL do serviço:"), url_);
    vertical->addLayout(endereco);
    parametros_ = new QWidget(painel);
    formulario_ = new QFormLayout(parametros_);
    vertical->addWidget(parametros_);
    chamar_ = new QPushButton(QStringLiteral("Chamar"), painel);
    chamar_->setEnabled(false);
    vertical->addWidget(chamar_, 0, Qt::AlignLeft);
    resultado_ = new QPlainTextEdit(painel);
    resultado_->setReadOnly(true);
    resultado_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    vertical->addWidget(resultado_, 1);
    abas_->addTab(painel, QStringLiteral("Chamar"));
    connect(chamar_, &QPushButton::clicked, this, &NavegadorServicos::chama);
    // Extra width is shared 2 to 3 when the window grows; the starting widths are set once the
    // tree is full.
    divisor->setStretchFactor(0, 2);
    divisor->setStretchFactor(1, 3);
    caixa->addWidget(divisor);

    const auto interfaces = invokableRegistry().interfaces();
    auto* topo =
        new QTreeWidgetItem(arvore_, {QStringLiteral("Interfaces"), QString::number(interfaces.size())});
    // An empty list is what soapCommand answers with its summary, so headings show that text.
    topo->setData(0, kArgumentos, QStringList());
    QStringList unidades;
    for (const InterfaceEntry* e : interfaces) {
        auto* item = new QTreeWidgetItem(
            topo, {e->type->name(),
                   QStringLiteral("%1, %2 operações").arg(e->type->unitName()).arg(e->methods.size())});
        item->setData(0, kArgumentos, QStringList{QStringLiteral("--interface"), e->type->name()});
        // Kept to filter the types below. A unit with two interfaces appears twice, which does no
        // harm to a contains test.
        unidades << e->type->unitName();
        for (const MethodType& m : e->type->methods()) {
            QStringList parametros;
            for (const ParameterType& p : m.parameters)
                parametros << QStringLiteral("%1: %2").arg(p.name, nomeXml(p.type));
            // The detail reads like a signature: parameters A and B of types X and Y with result Z
            // give "(A: X, B: Y): Z".
            auto* operacao = new QTreeWidgetItem(
                item, {m.name, QStringLiteral("(%1): %2")
                                   .arg(parametros.join(QStringLiteral(", ")), nomeXml(m.resultType))});
            operacao->setData(0, kArgumentos, QStringList{QStringLiteral("--interface"), e->type->name()});
            operacao->setData(0, kOperacao, QStringList{e->type->name(), m.name});
        }
    }
    topo->setExpanded(true);

    auto* tipos = new QTreeWidgetItem(arvore_, {QStringLiteral("Tipos"), QString()});
    tipos->setData(0, kArgumentos, QStringList());
    // Finds the group of a unit already met. The groups stand in the tree in the order the
    // registry first names them, not in the order of this map.
    QMap<QString, QTreeWidgetItem*> porUnidade;
    int total = 0;
    for (const TypeEntry& e : remotableTypeRegistry().entries()) {
        const QString unidade = e.type->unitName();
        // Types of units that declare no registered interface are left out, as in the summary of
        // the soap command.
        if (!unidades.contains(unidade))
            continue;
        // A reference into the map: a new key starts as a null pointer, and the group created
        // below is stored through it.
        QTreeWidgetItem*& grupo = porUnidade[unidade];
        if (!grupo) {
            grupo = new QTreeWidgetItem(tipos, {unidade, QString()});
            grupo->setData(0, kArgumentos, QStringList());
        }
        auto* item = new QTreeWidgetItem(grupo, {e.xmlName(), tipoDe(e.type)});
        // Three entries, the exact number soapCommand asks for after --type.
        item->setData(0, kArgumentos, QStringList{QStringLiteral("--type"), e.nameSpace, e.xmlName()});
        ++total;
    }
    // The counts can be written only now, when each group has all its children.
    for (QTreeWidgetItem* grupo : std::as_const(porUnidade))
        grupo->setText(1, QStringLiteral("%1 tipos").arg(grupo->childCount()));
    tipos->setText(1, QString::number(total));
    arvore_->setColumnWidth(0, 260);
    divisor->setSizes({440, 560});
    // Connected after the tree is filled, so that adding items does not run descreve. The direct
    // call below fills the panel even if setCurrentItem changes nothing and sends no signal.
    connect(arvore_, &QTreeWidget::currentItemChanged, this, &NavegadorServicos::descreve);
    arvore_->setCurrentItem(topo);
    descreve();
}

// Defined here because the header only forward-declares ServiceClient and OperationCall, and
// unique_ptr needs the complete types to delete them.
NavegadorServicos::~NavegadorServicos() = default;

QString NavegadorServicos::descricao() const {
    return descricao_->toPlainText();
}

QString NavegadorServicos::resultado() const {
    return resultado_->toPlainText();
}

// Parameters that are not simple have a label without an object name in place of an editor, so
// they give nullptr.
QWidget* NavegadorServicos::campo(const QString& parametro) const {
    return parametros_->findChild<QWidget*>(parametro);
}

// Rebuilds the form for the current item. The button stays disabled unless the whole form was
// built for an operation.
void NavegadorServicos::montaChamada() {
    // removeRow also deletes the widgets of the row, so campo cannot find an editor left from the
    // previous operation.
    while (formulario_->rowCount() > 0)
        formulario_->removeRow(0);
    const QTreeWidgetItem* item = arvore_->currentItem();
    const QStringList operacao = item ? item->data(0, kOperacao).toStringList() : QStringList();
    // The call goes before the client that made it, the same order in which the destructor
    // releases these members.
    chamada_.reset();
    cliente_.reset();
    chamar_->setEnabled(false);
    // Only operation items hold the pair of names; for others the data is missing and the list
    // comes out empty.
    if (operacao.size() != 2) {
        operacao_->setText(QStringLiteral("Escolha uma operação na árvore."));
        return;
    }
    // The URL can stay empty, since this client only supplies the operation and its parameters and
    // sends nothing.
    cliente_ = std::make_unique<ServiceClient>(operacao.at(0), QString());
    chamada_ = std::make_unique<OperationCall>(cliente_->operation(operacao.at(1)));
    operacao_->setText(QStringLiteral("%1.%2").arg(operacao.at(0), operacao.at(1)));
    const RemotableClass* parametros = chamada_->parameters().remotableClass();
    for (int i = 0; i < parametros->fieldCount(); ++i) {
        const FieldInfo& f = parametros->field(i);
        const QString rotulo = QStringLiteral("%1 (%2):").arg(f.name(), xmlNameOf(f.type()));
        if (!isSimpleParameter(*chamada_, i)) {
            formulario_->addRow(rotulo,
                                new QLabel(QStringLiteral("(não enviado aqui; use soap call --param-xml)")));
            continue;
        }
        if (f.type()->kind() == TypeKind::Enumeration) {
            auto* escolha = new QComboBox(parametros_);
            escolha->setObjectName(f.name());
            // The blank first entry means "not sent" and is the initial choice. It moves the
            // members down by one, so chama passes the text and not the index.
            escolha->addItem(QString());
            escolha->addItems(static_cast<const EnumType*>(f.type())->members());
            formulario_->addRow(rotulo, escolha);
            continue;
        }
        auto* campo = new QLineEdit(parametros_);
        campo->setObjectName(f.name());
        campo->setPlaceholderText(QStringLiteral("vazio: não enviado"));
        formulario_->addRow(rotulo, campo);
    }
    chamar_->setEnabled(true);
}

// Reads the form, calls the service and shows the decoded result or the error in the same box. The
// call blocks the window until it ends.
void NavegadorServicos::chama() {
    if (!chamada_)
        return;
    const QString interfaceName = chamada_->interfaceEntry().type->name();
    const QString nome = chamada_->method().name;
    try {
        // A fresh call each time, so that a field emptied since the last one is not sent.
        ServiceClient cliente(interfaceName, url_->text().trimmed());
        // At most 60 seconds for the whole call.
        cliente.options().totalTimeoutMs = 60'000;
        OperationCall chamada = cliente.operation(nome);
        for (int i = 0; i < chamada.parameters().fieldCount(); ++i) {
            const QString parametro = chamada.parameters().remotableClass()->field(i).name();
            QString valor;
            // campo gives nullptr for a parameter without an editor; both casts then fail and the
            // value stays empty, so it is not set.
            if (auto* escolha = qobject_cast<QComboBox*>(campo(parametro)))
                valor = escolha->currentText();
            else if (auto* linha = qobject_cast<QLineEdit*>(campo(parametro)))
                valor = linha->text();
            if (!valor.isEmpty())
                setSimpleParameter(chamada, parametro, valor);
        }
        // Set only after the fields are accepted: a bad value throws earlier, with no cursor to
        // restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::unique_ptr<Remotable> resultado;
        try {
            resultado = cliente.call(chamada);
        } catch (...) {
            // Override cursors stack, so the one set above must be removed on this path too before
            // the error goes on to the handlers below.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        resultado_->setPlainText(resultXml(chamada, resultado.get()));
    } catch (const SoapFault& e) {
        resultado_->setPlainText(
            QString::fromUtf8(e.what()) +
            (e.detail().isEmpty() ? QString() : QStringLiteral("\nDetalhe: ") + e.detail()));
    } catch (const SoapError& e) {
        resultado_->setPlainText(QString::fromUtf8(e.what()));
    }
}

// Without a current item the argument list is empty and the summary is shown.
void NavegadorServicos::descreve() {
    const QTreeWidgetItem* item = arvore_->currentItem();
    const QStringList argumentos = item ? item->data(0, kArgumentos).toStringList() : QStringList();
    QString texto;
    QTextStream saida(&texto);
    QString erro;
    QTextStream erros(&erro);
    soapCommand(argumentos, saida, erros);
    saida.flush();
    erros.flush();
    // The exit code is not used: if soapCommand fails, its error text appears as the description.
    descricao_->setPlainText(texto + erro);
    montaChamada();
}

} // namespace corvanta::host
