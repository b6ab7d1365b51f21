/*
 * Tests the dialog layer: how standardMessage maps a message kind to caption, icon and buttons,
 * the scripted double ScriptedDialogs, and QtDialogService against real Qt dialogs. Each Qt test
 * queues a zero-delay timer before calling the blocking show or chooseFile. The timer fires inside
 * the dialog's modal event loop, reads the active modal widget, records what it saw and closes it
 * with a chosen button. The call then returns, and the test checks the answer against the record.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <functional>
#include <optional>

#include "platform/dialogs.h"
#include "platform/qtdialogs.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace {

using qv::DialogAnswer;
using qv::MessageButtons;
using qv::MessageIcon;
using qv::MessageKind;

// One kind, with the caption, icon and buttons standardMessage must give it; every kind leaves
// topmost false.
struct KindCase {
    MessageKind kind;
    const char* caption;
    MessageIcon icon;
    MessageButtons buttons;
};

class StandardMessage : public ::testing::TestWithParam<KindCase> {};

TEST_P(StandardMessage, KindSetsCaptionIconAndButtons) {
    const KindCase c = GetParam();
    const qv::Message m = qv::standardMessage(c.kind, "text");
    EXPECT_EQ(m.caption, c.caption);
    EXPECT_EQ(m.icon, c.icon);
    EXPECT_EQ(m.buttons, c.buttons);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_FALSE(m.topmost);
}

// Error maps to the Stop icon. Confirmation alone gets Yes and No, and its caption reads Confirm
// instead of the kind's name.
INSTANTIATE_TEST_SUITE_P(Kinds, StandardMessage,
                         ::testing::Values(KindCase{MessageKind::Warning, "Warning",
                                                    MessageIcon::Warning, MessageButtons::Ok},
                                           KindCase{MessageKind::Error, "Error", MessageIcon::Stop,
                                                    MessageButtons::Ok},
                                           KindCase{MessageKind::Information, "Information",
                                                    MessageIcon::Information, MessageButtons::Ok},
                                           KindCase{MessageKind::Confirmation, "Confirm",
                                                    MessageIcon::Question, MessageButtons::YesNo}));

// After its one scripted Yes, the double answers with the button that consents to nothing: No for
// Yes/No, Ok for Ok, Cancel when Cancel is offered. All four messages are recorded in order.
TEST(ScriptedDialogs, AnswersFromTheScriptThenConsentsToNothing) {
    qv::test::ScriptedDialogs dialogs;
    dialogs.script(DialogAnswer::Yes);
    EXPECT_EQ(dialogs.messageDialog(MessageKind::Confirmation, "Close Quorvane?"),
              DialogAnswer::Yes);
    EXPECT_EQ(dialogs.messageDialog(MessageKind::Confirmation, "again?"), DialogAnswer::No);
    EXPECT_EQ(dialogs.messageDialog(MessageKind::Warning, "careful"), DialogAnswer::Ok);
    qv::Message three;
    three.buttons = MessageButtons::YesNoCancel;
    EXPECT_EQ(dialogs.show(three), DialogAnswer::Cancel);
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[0].text, "Close Quorvane?");
    EXPECT_EQ(dialogs.shown()[0].caption, "Confirm");
}

// Runs `inspect` on the modal box that the service is showing, then lets
// `answer` close it.
class QtDialogServiceTest : public ::testing::Test {
  protected:
    // Needs a running QApplication for the timer to fire, and answer should name a button the
    // message shows, since that button is clicked directly.
    DialogAnswer showAndAnswer(const qv::Message& message, QMessageBox::StandardButton answer) {
        qv::QtDialogService service;
        // The zero-delay timer fires only once show has entered the box's modal event loop, so the
        // lambda finds the box already open.
        QTimer::singleShot(0, [this, answer] {
            auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                // Close whatever box is there, so that a failure never hangs.
                ADD_FAILURE() << "no modal message box is active";
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* const other = qobject_cast<QMessageBox*>(widget)) {
                        other->done(QMessageBox::Cancel);
                    }
                }
                // seen_ stays empty here, so the caller's ASSERT_TRUE(seen_) fails as well.
                return;
            }
            seen_.emplace();
            seen_->title = box->windowTitle();
            seen_->text = box->text();
            seen_->icon = box->icon();
            seen_->buttons = box->standardButtons();
            seen_->topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // grab renders the open box into a pixmap, which a later test scans for drawn content.
            seen_->picture = box->grab().toImage();
            // The click ends the modal loop, and show returns the answer for that button.
            box->button(answer)->click();
        });
        return service.show(message);
    }

    // What the box showed, captured while it was open.
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        bool topmost;
        QImage picture;
    };
    std::optional<Seen> seen_;
};

TEST_F(QtDialogServiceTest, ConfirmationShowsYesAndNoAndReturnsTheClickedOne) {
    const DialogAnswer answer =
        showAndAnswer(qv::standardMessage(MessageKind::Confirmation,
                                          "Deleting a location cannot be undone.\r\nContinue?"),
                      QMessageBox::No);
    EXPECT_EQ(answer, DialogAnswer::No);
    ASSERT_TRUE(seen_);
    EXPECT_EQ(seen_->title, "Confirm");
    // The service turned the text's \r\n into \n before the box showed it.
    EXPECT_EQ(seen_->text, "Deleting a location cannot be undone.\nContinue?");
    EXPECT_EQ(seen_->icon, QMessageBox::Question);
    EXPECT_EQ(seen_->buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_FALSE(seen_->topmost);
}

TEST_F(QtDialogServiceTest, PlainBoxKeepsCaptionIconAndTopmostFlag) {
    qv::Message m;
    m.text = "Close Quorvane before running this utility.";
    m.caption = "Lintera";
    m.icon = MessageIcon::Stop;
    m.topmost = true;
    // Stop appears as Qt's Critical icon and topmost as WindowStaysOnTopHint; buttons keep a
    // default Message's value, which the box shows as Ok.
    EXPECT_EQ(showAndAnswer(m, QMessageBox::Ok), DialogAnswer::Ok);
    ASSERT_TRUE(seen_);
    EXPECT_EQ(seen_->title, "Lintera");
    EXPECT_EQ(seen_->icon, QMessageBox::Critical);
    EXPECT_EQ(seen_->buttons, QMessageBox::Ok);
    EXPECT_TRUE(seen_->topmost);
    // The box was really drawn: its picture holds more than one colour.
    ASSERT_FALSE(seen_->picture.isNull());
    // Compares every pixel with the top-left one and stops at the first difference; a blank grab
    // would be one colour throughout.
    const QRgb first = seen_->picture.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < seen_->picture.height() && !varied; ++y) {
        for (int x = 0; x < seen_->picture.width() && !varied; ++x) {
            varied = seen_->picture.pixel(x, y) != first;
        }
    }
    EXPECT_TRUE(varied);
}

// The file dialog starts in the asked folder with the asked title and
// filter; a save dialog adds the default suffix; cancelling gives nothing.
TEST(QtFileDialogs, OpenAndSaveAsAsked) {
    qvtest::TempFolder folder;
    qv::QtDialogService service;
    const qv::FileRequest save{qv::FileRequest::Kind::Save, "Save Map", folder.Path().string(),
                               "JPEG Image File (*.jpg *.jpeg)", "jpg"};
    QString title, directory;
    QTimer::singleShot(0, [&] {
        auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal file dialog is active";
            return;
        }
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        // The name has no suffix, so the expected path shows the request's default suffix jpg
        // appended.
        dialog->selectFile("erie");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<std::string> chosen = service.chooseFile(save);
    EXPECT_EQ(title, "Save Map");
    EXPECT_EQ(directory.toStdString(), folder.Path().string());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, folder / "erie.jpg");

    // Rejecting the open dialog makes chooseFile return an empty optional.
    QTimer::singleShot(0, [] {
        if (auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            QMetaObject::invokeMethod(dialog, "reject");
        }
    });
    EXPECT_FALSE(service.chooseFile(
        qv::FileRequest{qv::FileRequest::Kind::Open, "Open Map", folder.Path().string(), "", ""}));
}

// scriptFile answers one request and the next is cancelled. Both requests are recorded, and the
// first compares equal to what was passed.
TEST(ScriptedDialogs, FileRequestsAreRecordedAndCancelledOnceTheScriptEnds) {
    qv::test::ScriptedDialogs dialogs;
    dialogs.scriptFile("/tmp/map.jpg");
    const qv::FileRequest open{qv::FileRequest::Kind::Open, "Open Map", "/home", "", "jpg"};
    EXPECT_EQ(dialogs.chooseFile(open), "/tmp/map.jpg");
    EXPECT_EQ(dialogs.chooseFile(open), std::nullopt);
    ASSERT_EQ(dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(dialogs.fileRequests()[0], open);
}

}  // namespace
