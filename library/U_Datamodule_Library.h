#pragma once

#include "ConfiguracaoInstalacao.h"

#include <corvanta/db/database.h>
#include <corvanta/i18n/language.h>

#include <QObject>
#include <QSettings>

#include <memory>

namespace corvanta::library {

//! What every form of the library shares: the connection `Database1` (alias "Data_Base") and the
//! language dispatcher. Lives from load to LibExit.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr,
                                 const ConfiguracaoInstalacao& config = ConfiguracaoInstalacao::carregar());
    ~TDataModule_Library() override;

    i18n::LanguageDispatcher* siLangDispatcher_Main;
    db::Database Database1;

    //! Runs when Database1 opens a connection of its own: role, national-language settings, company.
    void Database1AfterConnect(db::Database& sender);
    //! Loads the grid controls' translations from "traducaodevexpress.ini" beside the host executable.
    void DataModuleCreate();
    //! Makes the company current in the database session.
    void SetEmpresa(double codigo_empresa);
    //! Reads and deletes the host's connection parameters in the session table: "NAME=value" lines,
    //! each ended by CR LF.
    QString LeParametrosSessao();

    //! The design-time parameter list, from the installation settings.
    static QStringList parametrosProjeto(const ConfiguracaoInstalacao& config);
    //! The localizer's file and language after DataModuleCreate; empty when no file was found.
    QString arquivoLocalizador() const { return localizerFile_; }
    int idiomaLocalizador() const { return localizerLanguage_; }

private:
    ConfiguracaoInstalacao config_;
    QString localizerFile_;
    int localizerLanguage_ = -1;
};

} // namespace corvanta::library
