#include "lintera_window.h"

#include <QLabel>
#include <QString>

#include <algorithm>
#include <array>

#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "platform/instance_lock.h"
#include "platform/sqlite_db.h"
#include "ui_lintera_window.h"
#include "web/site_config.h"

namespace {

// One connection setting: its edit, its option key and the HTTP module's
// property. The order is the order in which every operation treats them.
struct TSetting {
    QLineEdit* Ui::TfrmLintera::*Edit;
    const char* Key;
    const std::string& (THTTP::*Get)() const;
    void (THTTP::*Set)(std::string);
};

const std::array<TSetting, 12> kSettings{{
    {&Ui::TfrmLintera::edProxy, "HTTPProxy", &THTTP::Proxy, &THTTP::SetProxy},
    {&Ui::TfrmLintera::edProxyPort, "HTTPProxyPort", &THTTP::ProxyPort, &THTTP::SetProxyPort},
    {&Ui::TfrmLintera::edProxyUsr, "HTTPProxyUserName", &THTTP::ProxyUsername,
     &THTTP::SetProxyUsername},
    {&Ui::TfrmLintera::edProxyPw, "HTTPProxyPassword", &THTTP::ProxyPassword,
     &THTTP::SetProxyPassword},
    {&Ui::TfrmLintera::edProxyKeepAlive, "HTTPProxyConnection", &THTTP::ProxyConnection,
     &THTTP::SetProxyConnection},
    {&Ui::TfrmLintera::edUsr, "HTTPUsername", &THTTP::Username, &THTTP::SetUsername},
    {&Ui::TfrmLintera::edPw, "HTTPPassword", &THTTP::Password, &THTTP::SetPassword},
    {&Ui::TfrmLintera::edAddr, "HTTPLocalAddr", &THTTP::LocalAddr, &THTTP::SetLocalAddr},
    {&Ui::TfrmLintera::edServer, "HTTPSocksServer", &THTTP::SocksServer, &THTTP::SetSocksServer},
    {&Ui::TfrmLintera::edSocksPort, "HTTPSocksPort", &THTTP::SocksPort, &THTTP::SetSocksPort},
    {&Ui::TfrmLintera::edSocksUsr, "HTTPSocksUsercode", &THTTP::SocksUsercode,
     &THTTP::SetSocksUsercode},
    {&Ui::TfrmLintera::edSocksPw, "HTTPSocksPassword", &THTTP::SocksPassword,
     &THTTP::SetSocksPassword},
}};

std::string TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}

void SetText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}

}  // namespace

TfrmLintera::TfrmLintera(TLinteraContext Context, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TfrmLintera>()),
      Context_(std::move(Context)),
      HTTPTest_(Context_.Dialogs, "Lintera") {
    ui_->setupUi(this);
    // A system menu and a minimise button, no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // One label column through the three group boxes.
    int labelWidth = 0;
    const auto labels = findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->buddy() != nullptr) {
            labelWidth = std::max(labelWidth, label->sizeHint().width());
        }
    }
    for (QLabel* label : labels) {
        if (label->buddy() != nullptr) {
            label->setMinimumWidth(labelWidth);
        }
    }
    connect(ui_->btnReload, &QPushButton::clicked, this, [this] { btnReloadClick(); });
    connect(ui_->btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(ui_->btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmLintera::~TfrmLintera() {
    tblOpt.Close();
}

void TfrmLintera::FormCreate() {
    // The main program keeps the database to itself while it runs.
    if (qv::InstanceLock::HeldElsewhere(Context_.LockFolder, kMainProgramLockName)) {
        Context_.Dialogs.show({.text = kCloseQuorvaneText,
                               .caption = "Lintera",
                               .icon = qv::MessageIcon::Stop,
                               .buttons = qv::MessageButtons::Ok,
                               .topmost = true,
                               .kind = std::nullopt});
        Refused_ = true;
        return;
    }
    try {
        OpenDatabase();
    } catch (const std::exception& e) {
        tblOpt.Close();
        DB_.reset();
        // Without the stored values Save would overwrite them with whatever
        // the edits hold: the settings can be tested, not saved.
        const std::string reason =
            std::string("The stored settings cannot be opened, so they cannot be saved:\r\n") +
            e.what();
        ui_->btnOK->setEnabled(false);
        ui_->btnReload->setEnabled(false);
        ui_->btnOK->setToolTip(QString::fromStdString(reason));
        btnResetClick();
        Context_.Dialogs.messageDialog(qv::MessageKind::Error, reason);
        return;
    }
    btnReloadClick();
}

void TfrmLintera::OpenDatabase() {
    const std::string file = Context_.AppDir + kDataFolderName + "/" + kDatabaseFileName;
    if (!Context_.DeliveredDatabase.empty()) {
        // Settings made before the first start of the main program are kept
        // in the database that it will then use.
        MakeProgramDatabase(file, Context_.DeliveredDatabase);
    }
    DB_ = qv::Database::Open(file, kSchemaVersion);
    tblOpt.SetDatabase(DB_.get());
    tblOpt.Open();
}

std::string TfrmLintera::ReadOpt(const std::string& Key, const std::string& Default) {
    if (tblOpt.Active() && tblOpt.Locate("Key", qv::Value(Key), {.caseInsensitive = true})) {
        return tblOpt.FieldByName("Val").AsString();
    }
    return Default;
}

void TfrmLintera::WriteOpt(const std::string& Key, const std::string& Value) {
    if (tblOpt.Locate("Key", qv::Value(Key), {.caseInsensitive = true})) {
        tblOpt.Edit();
    } else {
        tblOpt.Append();
        tblOpt.FieldByName("Key").SetAsString(Key);
    }
    tblOpt.FieldByName("Val").SetAsString(Value);
    try {
        tblOpt.Post();
    } catch (...) {
        tblOpt.Cancel();
        throw;
    }
}

void TfrmLintera::btnReloadClick() {
    for (const TSetting& s : kSettings) {
        SetText((*ui_).*s.Edit, ReadOpt(s.Key, (HTTPTest_.*s.Get)()));
    }
}

void TfrmLintera::btnResetClick() {
    for (const TSetting& s : kSettings) {
        SetText((*ui_).*s.Edit, (HTTPTest_.*s.Get)());
    }
}

void TfrmLintera::btnTestClick() {
    // Without the maker's site there is nothing to test against: not a
    // verdict on the settings.
    if (!SiteConfigured(RemoteOptionsURL(Context_.Sites))) {
        ui_->labState->setText(kTestNotConfiguredText);
        return;
    }
    for (const TSetting& s : kSettings) {
        (Context_.HTTP.*s.Set)(TextOf((*ui_).*s.Edit));
    }
    // The answer becomes the remote-options file only when it is one: a
    // proxy's login page or a failed test must not replace the good file.
    // A folder that cannot be written keeps its file, and the settings
    // still worked.
    const std::optional<std::string> fresh =
        FetchRemoteOptions(Context_.HTTP, Context_.Sites, true);
    const bool worked = fresh.has_value();
    if (worked) {
        ReplaceRemoteOptionsFile(Context_.AppDir + kRemoteOptionsFileName, *fresh);
    }
    ui_->labState->setText(worked ? kSettingsWorkedText : kSettingsFailedText);
}

void TfrmLintera::btnOKClick() {
    if (DB_ == nullptr) {
        return;
    }
    try {
        // All twelve or none: a half-saved set would mix old and new.
        qv::Savepoint all(*DB_);
        for (const TSetting& s : kSettings) {
            WriteOpt(s.Key, TextOf((*ui_).*s.Edit));
        }
        all.Release();
    } catch (const std::exception& e) {
        Context_.Dialogs.messageDialog(
            qv::MessageKind::Error, std::string("The settings could not be saved:\r\n") + e.what());
        return;
    }
    close();
}

void TfrmLintera::btnCancelClick() {
    close();
}
