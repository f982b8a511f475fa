#include "soap_browser.h"

#include "soap_command.h"

#include <corvanta/soap/registry.h>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMap>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>

namespace corvanta::host {

namespace {

using namespace corvanta::soap;

// The arguments of the soap command that describe an item.
constexpr int kArgumentos = Qt::UserRole;

QString nomeXml(const TypeInfo* tipo) {
    if (!tipo)
        return QStringLiteral("(nenhum)");
    if (tipo->kind() == TypeKind::Scalar)
        return tipo->name();
    const TypeEntry* e = remotableTypeRegistry().entryOf(tipo);
    return e ? e->xmlName() : tipo->name();
}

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
    descricao_ = new QPlainTextEdit(divisor);
    descricao_->setReadOnly(true);
    descricao_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    divisor->setStretchFactor(0, 2);
    divisor->setStretchFactor(1, 3);
    caixa->addWidget(divisor);

    const auto interfaces = invokableRegistry().interfaces();
    auto* topo =
        new QTreeWidgetItem(arvore_, {QStringLiteral("Interfaces"), QString::number(interfaces.size())});
    topo->setData(0, kArgumentos, QStringList());
    QStringList unidades;
    for (const InterfaceEntry* e : interfaces) {
        auto* item = new QTreeWidgetItem(
            topo, {e->type->name(),
                   QStringLiteral("%1, %2 operações").arg(e->type->unitName()).arg(e->methods.size())});
        item->setData(0, kArgumentos, QStringList{QStringLiteral("--interface"), e->type->name()});
        unidades << e->type->unitName();
        for (const MethodType& m : e->type->methods()) {
            QStringList parametros;
            for (const ParameterType& p : m.parameters)
                parametros << QStringLiteral("%1: %2").arg(p.name, nomeXml(p.type));
            auto* operacao = new QTreeWidgetItem(
                item, {m.name, QStringLiteral("(%1): %2")
                                   .arg(parametros.join(QStringLiteral(", ")), nomeXml(m.resultType))});
            operacao->setData(0, kArgumentos, QStringList{QStringLiteral("--interface"), e->type->name()});
        }
    }
    topo->setExpanded(true);

    auto* tipos = new QTreeWidgetItem(arvore_, {QStringLiteral("Tipos"), QString()});
    tipos->setData(0, kArgumentos, QStringList());
    QMap<QString, QTreeWidgetItem*> porUnidade;
    int total = 0;
    for (const TypeEntry& e : remotableTypeRegistry().entries()) {
        const QString unidade = e.type->unitName();
        if (!unidades.contains(unidade))
            continue;
        QTreeWidgetItem*& grupo = porUnidade[unidade];
        if (!grupo) {
            grupo = new QTreeWidgetItem(tipos, {unidade, QString()});
            grupo->setData(0, kArgumentos, QStringList());
        }
        auto* item = new QTreeWidgetItem(grupo, {e.xmlName(), tipoDe(e.type)});
        item->setData(0, kArgumentos, QStringList{QStringLiteral("--type"), e.nameSpace, e.xmlName()});
        ++total;
    }
    for (QTreeWidgetItem* grupo : std::as_const(porUnidade))
        grupo->setText(1, QStringLiteral("%1 tipos").arg(grupo->childCount()));
    tipos->setText(1, QString::number(total));
    arvore_->setColumnWidth(0, 260);
    divisor->setSizes({440, 560});
    connect(arvore_, &QTreeWidget::currentItemChanged, this, &NavegadorServicos::descreve);
    arvore_->setCurrentItem(topo);
    descreve();
}

QString NavegadorServicos::descricao() const {
    return descricao_->toPlainText();
}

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
    descricao_->setPlainText(texto + erro);
}

} // namespace corvanta::host
