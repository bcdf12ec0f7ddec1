// A named pipe, a folder, a device or a socket where the program reads a
// file by a stored or chosen path: each reader refuses it at once, as it
// refuses a file it may not read, and a named pipe holds nothing up.
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/doc_prefs.h"
#include "editor/label_type_list.h"
#include "editor/labels_doc.h"
#include "host/command_target.h"
#include "host/doc_manager.h"
#include "host/imaging.h"
#include "host/mdi_frame.h"
#include "host/ui_sink.h"
#include "platform/eps_output.h"
#include "platform/mem_handle.h"
#include "platform/path_record.h"
#include "platform/picture_files.h"
#include "support/app_fixture.h"
#include "support/file_faults.h"
#include "support/label_doc_fixture.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"
#include "text/user_dictionary.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

namespace notafiletest {

using zendrel::test::HonourFileModes;
using zendrel::test::kNotAFileKinds;
using zendrel::test::MakeTempFolder;
using zendrel::test::NotAFileKind;
using zendrel::test::PipeWatchdog;
using zendrel::test::PutInPlaceOfFile;
using zendrel::test::PutUnreadableFile;

std::string LastBox(const host::RecordingUiSink& ui) {
    return ui.boxes.empty() ? "(no box)" : ui.boxes.back().request.text;
}

// One reader of files: what it makes of the file at the path, in words.
struct Reader {
    const char* name;
    const char* fileName;
    // The answers are compared as strings, so a reader that tells by a code or a box returns that
    // code or text, not just that it failed. The lambdas may hold references to the test's locals,
    // which must outlive the table.
    std::function<std::string(const std::string& path)> read;
};

// A record's picture field reads pictures and metafiles alike.
std::string ReadForAField(const std::string& path) {
    PictureKind kind = 0;
    MemHandle bits = ReadPictureFile(PathOfText(QFile::decodeName(path.c_str())), &kind);
    // Noted before the handle is freed, because the free call takes the handle's address and the
    // pointer must not be relied on after it.
    const bool read = bits != nullptr;
    MemHandleFree(&bits);
    return read ? "read" : "not read";
}

// No error code or box text is written down here. Each reader is first run on an unreadable file,
// and its own answer becomes the expected one for every other kind: if LoadFile gives code 5
// there, "5" is what a pipe or a folder must give too.
TEST(NotAFile, EveryReaderRefusesItAsAFileItMayNotReadWithoutWaiting) {
    host::RecordingUiSink ui;
    zendrel::test::FreshDataFolder data;
    auto doc = zendrel::test::MakeLabelDocument();
    const Reader readers[] = {
        {"picture information", "picture.png",
         [](const std::string& path) {
             host::ImageFileInfo info;
             return host::ReadImageFileInfo(QFile::decodeName(path.c_str()), &info) ? "read" : "not read";
         }},
        {"picture placed in a frame", "picture.png",
         [&](const std::string& path) {
             // Each read places a new frame in the shared document, so no frame carries over the
             // result of an earlier load.
             auto* frame = dynamic_cast<CPictureFrame*>(
                 zendrel::test::PlaceFrame(*doc, kFramePicture, Rect{300, 120, 400, 200}));
             return frame
                        ? std::to_string(frame->LoadFile(PathOfText(QFile::decodeName(path.c_str())), false))
                        : "no frame";
         }},
        {"picture for a field", "picture.bmp", ReadForAField},
        {"metafile for a field", "drawing.emf", ReadForAField},
        {"EPS picture", "picture.eps",
         [](const std::string& path) {
             Rect box;
             return std::to_string(ReadEpsBoundingBox(PathOfText(QFile::decodeName(path.c_str())), &box));
         }},
        {"label document", "sheet.lbl",
         [&ui](const std::string& path) {
             CLabelsDoc opened;
             // The document is a local variable that ends with the lambda, so it must not delete
             // itself.
             opened.autoDelete = false;
             return opened.OnOpenDocument(QFile::decodeName(path.c_str())) ? "opened" : LastBox(ui);
         }},
        {"dictionary", "words.dic",
         [&ui](const std::string& path) {
             CUserDictionary dictionary;
             dictionary.RememberPath(PathOfText(QFile::decodeName(path.c_str())));
             return dictionary.Open() ? "opened" : LastBox(ui);
         }},
        {"label-type list", "types.dat",
         [](const std::string& path) {
             CLabelTypeList list;
             return std::to_string(list.OpenFile(PathOfText(QFile::decodeName(path.c_str()))));
         }},
        {"document preferences", kDocPrefsFileName,
         [](const std::string&) {
             // The path handed in goes unused: the lookup takes a label document's path and finds
             // the preferences file itself, which is why the loop puts that file in the data
             // folder.
             DocPrefRecord record;
             return FindDocPrefRecord("/nowhere/sheet.lbl", &record) ? "found" : "not found";
         }},
    };
    // Must be alive while the unreadable file is read. File modes do not stop a process run as
    // root, and without a refusal there would be no answer to compare with.
    HonourFileModes modes;
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        // Fixed-name files are looked for in the data folder.
        const bool fixed = std::string(reader.fileName) == kDocPrefsFileName;
        const std::string folder =
            (fixed ? QFile::encodeName(data.Path()) : QFile::encodeName(MakeTempFolder())).toStdString() +
            "/";
        const std::string path = folder + reader.fileName;
        ASSERT_TRUE(PutUnreadableFile(path, "x"));
        // Taken before the file is removed, since the same path is then used for each kind in
        // turn.
        const std::string refused = reader.read(path);
        ::unlink(path.c_str());
        for (const NotAFileKind& kind : kNotAFileKinds) {
            SCOPED_TRACE(kind.name);
            ASSERT_TRUE(PutInPlaceOfFile(kind.kind, path));
            {
                // Opening a named pipe for reading normally blocks until a writer opens it, so the
                // watchdog has to exist before the read. The inner block ends its watch before the
                // path is removed.
                PipeWatchdog watchdog(path);
                EXPECT_EQ(reader.read(path), refused);
                // The right answer alone is not enough, as a reader could wait first and still
                // give it afterwards.
                EXPECT_FALSE(watchdog.Fired()) << "waited on the pipe";
            }
            // unlink does not remove a folder, so rmdir does. The path has to be free before the
            // next kind is put there.
            if (::unlink(path.c_str()) != 0)
                ::rmdir(path.c_str());
        }
    }
}

class NotAFileInApp : public AppFixture {
protected:
    // The first label document among the open ones, or null when there is none, which is how the
    // tests see that an opening was refused.
    CLabelsDoc* LabelDocument() const {
        for (host::Document* d : host::TheDocManager().Documents())
            if (auto* labels = dynamic_cast<CLabelsDoc*>(d))
                return labels;
        return nullptr;
    }
};

// A picture kept beside the document, not in it, whose file became a
// named pipe: the document opens and its window shows and draws, the
// picture's frame empty as for a picture that cannot be read.
TEST_F(NotAFileInApp, ADocumentWhosePictureBecameANamedPipeOpensAndShows) {
    const QString folder = MakeTempFolder();
    const QString picture = zendrel::test::WriteFile(
        folder + "/photo.png", zendrel::test::EncodeWithQt(zendrel::test::SamplePicture(40, 20), "PNG"));
    const QString sheet = folder + "/sheet.lbl";
    {
        auto doc = zendrel::test::MakeLabelDocument();
        auto* frame = dynamic_cast<CPictureFrame*>(
            zendrel::test::PlaceFrame(*doc, kFramePicture, Rect{300, 120, 400, 200}));
        ASSERT_NE(frame, nullptr);
        // The picture has to be a readable file up to here, so that the sheet is saved with a
        // picture that did load.
        ASSERT_EQ(frame->LoadFile(PathOfText(picture), false), kPictureLoaded);
        ASSERT_TRUE(doc->OnSaveDocument(sheet));
    }
    const std::string pipe = QFile::encodeName(picture).toStdString();
    // The pipe takes exactly the name the picture was loaded from, so that name must be freed
    // first.
    ASSERT_EQ(::unlink(pipe.c_str()), 0);
    ASSERT_TRUE(PutInPlaceOfFile(zendrel::test::NotAFile::NamedPipe, pipe));

    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // Lives to the end of the test, so it covers opening, showing and drawing alike.
    PipeWatchdog watchdog(pipe);
    // Queued before the command is sent, so that the answer is ready when the command asks for a
    // file.
    ui->fileAnswers.push_back(sheet);
    host::SendCommand(cmd::FileOpen);
    Flush();
    ASSERT_NE(LabelDocument(), nullptr) << LastBox(*ui);
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    // Drawn as the screen draws it.
    const QImage shot = sub->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(ui->boxes.empty()) << LastBox(*ui);
    EXPECT_FALSE(watchdog.Fired()) << "the window waited on the pipe";
}

// File > Open of a label document that is no file tells what it tells of
// a document it may not read.
TEST_F(NotAFileInApp, OpeningALabelDocumentThatIsNoFileShowsTheBoxOfAnUnreadableOne) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    HonourFileModes modes;
    const std::string folder = QFile::encodeName(MakeTempFolder()).toStdString() + "/";
    const std::string unreadable = folder + "unreadable.lbl";
    ASSERT_TRUE(PutUnreadableFile(unreadable, "x"));
    ui->fileAnswers.push_back(QFile::decodeName(unreadable.c_str()));
    host::SendCommand(cmd::FileOpen);
    Flush();
    ASSERT_EQ(LabelDocument(), nullptr);
    ASSERT_EQ(ui->boxes.size(), 1u);
    // The file names differ between the openings, so this comparison also requires a text that
    // does not name the file.
    const std::string told = LastBox(*ui);
    for (const NotAFileKind& kind : kNotAFileKinds) {
        SCOPED_TRACE(kind.name);
        // The kind's number gives each its own name, such as sheet-2.lbl for number 2, so nothing
        // needs removing between rounds.
        const std::string path = folder + "sheet-" + std::to_string(int(kind.kind)) + ".lbl";
        ASSERT_TRUE(PutInPlaceOfFile(kind.kind, path));
        PipeWatchdog watchdog(path);
        // Without this the boxes of earlier rounds would add up and the count of one below would
        // fail.
        ui->boxes.clear();
        ui->fileAnswers.push_back(QFile::decodeName(path.c_str()));
        host::SendCommand(cmd::FileOpen);
        Flush();
        EXPECT_EQ(LabelDocument(), nullptr);
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(LastBox(*ui), told);
        EXPECT_FALSE(watchdog.Fired()) << "waited on the pipe";
    }
}

}  // namespace notafiletest
