// The database-field, Notes and quick-address frames: their records, what
// they show of the current record of a test database, and their drawing.
#include "content_frame_fixture.h"
#include "dbengine/field_table.h"
#include "dbengine/memo_file.h"
#include "docmodel/address_frame.h"
#include "docmodel/color_table.h"
#include "docmodel/counter_frame.h"
#include "docmodel/data_field_frame.h"
#include "docmodel/merge_field_texts.h"
#include "docmodel/story_table.h"
#include "host/draw_recording.h"
#include "host/ui_sink.h"
#include "merge_database_fixture.h"
#include "platform/path_record.h"
#include "text/text_manager.h"

#include <QFile>
#include <cstring>
#include <string>

namespace {

using zendrel::test::ContentFrameTest;
using zendrel::test::TestDatabaseHost;

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Asks the frame for its value now, whereas Spec().data, read directly in some tests, is what the
// frame last stored.
std::string Data(CBarcodeFrame& frame) {
    PString data;
    frame.GetBarcodeData(data);
    return Text(data);
}

// The texts drawn, each with the point it was written at.
struct Written {
    std::string text;
    Point at;
};

// Draws once into a recording of its own and copies the texts out, since the recorded calls go
// away with the recording. A call without points is given the position (0, 0).
std::vector<Written> TextsDrawn(CFrame& frame) {
    host::DrawRecording recording;
    {
        host::DrawContext dc(recording);
        frame.Draw(dc, false);
    }
    std::vector<Written> out;
    for (const host::DrawCall* call : recording.named("TextOut"))
        out.push_back(Written{call->text, call->points.empty() ? Point{} : call->points[0]});
    return out;
}

// The zip format reader is a plain function and cannot carry state of its own, so a test sets this
// variable to choose the format it reports.
int32_t zipFormatValue = 0;
int32_t ZipFormatOf(CDBDocument*) { return zipFormatValue; }

class DataFramesTest : public ContentFrameTest {
protected:
    // The order matters: the base fixture comes first, then the database is created, registered
    // and only then made current. A negative result from RegisterDatabase counts as failure.
    void SetUp() override {
        ContentFrameTest::SetUp();
        const std::string folder = QFile::encodeName(zendrel::test::MakeTempFolder()).toStdString();
        PathRecord path;
        PathFromString((folder + "/test.dbl").c_str(), &path);
        database.engine.Create(path);
        ASSERT_GE(RegisterDatabase(database.Document()), 0);
        SetCurrentDatabase(database.Document());
        // The zip code is stored with its hyphen and the delivery point separately. Their digits
        // together, 5 + 4 + 2, make the 11-digit code that the address tests expect.
        database.Record({{FieldSalutation, "Dr"},
                         {FieldFirstName, "Ann"},
                         {FieldLastName, "Lee"},
                         {FieldStreet, "1 Main St"},
                         {FieldCity, "Springfield"},
                         {FieldState, "IL"},
                         {FieldZipCode, "62701-1234"},
                         {FieldDeliveryPoint, "56"}});
    }
    // The reader and the list of registered databases outlive a single test. The database member
    // is destroyed after TearDown, so its document has to be unregistered here, before the base
    // fixture is taken down.
    void TearDown() override {
        SetZipFormatReader(nullptr);
        UnregisterDatabase(database.Document());
        ContentFrameTest::TearDown();
    }

    // The background is removed so that dark pixels come from the frame's content. A failed
    // placement returns null, which callers have to check.
    template <typename T>
    T* PlaceAt(int16_t kind) {
        T* frame = Place<T>(kind, Rect{40, 40, 200, 160});
        if (frame)
            frame->attr.backColor = kNoBackground;
        return frame;
    }

    // Writes straight into the committed record, replacing the earlier notes, and clears its empty
    // flag so that the record counts as filled.
    void Notes(const std::string& text) {
        CDBRecord& record = database.engine.CommittedRecord();
        record.SetField(FieldNotes, text.c_str(), kFieldSourceCString, kMemoNotes, 0);
        record.SetFlag(RecordEmpty, false);
    }

    host::RecordingUiSink ui;
    TestDatabaseHost database;
};

// ---- records ----

TEST_F(DataFramesTest, RecordsCarryTheBarcodeAndAddressBlocks) {
    struct Case {
        int16_t kind;
        int32_t size;
    };
    // Field and notes frames add only the barcode block to the base record; the address frame puts
    // its own block after that.
    const Case cases[] = {
        {kFrameField, kFrameRecordBaseSize + kBarcodeSpecSize},
        {kFrameNotes, kFrameRecordBaseSize + kBarcodeSpecSize},
        {kFrameAddress, kFrameRecordBaseSize + kBarcodeSpecSize + kAddressSpecSize},
    };
    for (const Case& c : cases) {
        auto* frame = PlaceAt<CBarcodeFrame>(c.kind);
        ASSERT_NE(frame, nullptr) << c.kind;
        EXPECT_EQ(frame->GetType(), c.kind);
        EXPECT_EQ(frame->GetRecordSize(), c.size) << c.kind;
        BarcodeSpec spec = frame->Spec();
        spec.barHeight = 33;
        spec.symbology = kBarcodeCode39;
        frame->SetBarcodeSpec(spec);
        frame->SetFieldId(FieldCity);
        AddressSpec address;
        address.keepHiddenWidths = 0;
        address.show[3] = 0;
        address.lineBreak[2] = 1;
        // All three kinds receive the address settings, but only the address frame has a place for
        // them; for the other two the call must do no harm.
        frame->SetAddressSpec(address);

        std::unique_ptr<CFrame> back = RoundTrip(*frame);
        ASSERT_NE(back, nullptr) << c.kind;
        auto* read = dynamic_cast<CBarcodeFrame*>(back.get());
        ASSERT_NE(read, nullptr) << c.kind;
        EXPECT_EQ(read->Spec().barHeight, 33) << c.kind;
        EXPECT_EQ(read->Spec().symbology, kBarcodeCode39) << c.kind;
        EXPECT_EQ(read->attr, frame->attr) << c.kind;
        if (c.kind == kFrameAddress) {
            EXPECT_EQ(dynamic_cast<CQuickAddressFrame*>(read)->Address(), address);
        }

        // The document file carries the same blocks.
        ASSERT_EQ(frame->Write(swap.File(), 0), 0) << c.kind;
        std::unique_ptr<CFrame> fromDocument = Blank(c.kind);
        ASSERT_EQ(fromDocument->Read(swap.File(), 0), 0) << c.kind;
        EXPECT_EQ(dynamic_cast<CBarcodeFrame*>(fromDocument.get())->Spec().barHeight, 33) << c.kind;
        if (c.kind == kFrameAddress) {
            EXPECT_EQ(dynamic_cast<CQuickAddressFrame*>(fromDocument.get())->Address(), address);
            auto* copy = PlaceAt<CQuickAddressFrame>(kFrameAddress);
            // The source is held here as a CBarcodeFrame, so copying through that type still has
            // to bring the address block along.
            frame->CopyTo(copy);
            EXPECT_EQ(copy->Address(), address);
        }
    }
}

TEST_F(DataFramesTest, ANotesFrameIsAlwaysTheNotesField) {
    auto* notes = PlaceAt<CDBNotesFrame>(kFrameNotes);
    ASSERT_NE(notes, nullptr);
    // Any other field is turned down: the id stays FieldNotes, whatever the caller asks for.
    notes->SetFieldId(FieldCity);
    EXPECT_EQ(notes->attr.fieldId, FieldNotes);
    EXPECT_EQ(notes->ident.resizable, 1);
    EXPECT_EQ(notes->ident.handleCount, 8);
}

TEST_F(DataFramesTest, AnAddressBlockCutShortIsNotTaken) {
    auto* frame = PlaceAt<CQuickAddressFrame>(kFrameAddress);
    AddressSpec address;
    address.breaksOnlyOnFilledFields = 0;
    frame->SetAddressSpec(address);
    ASSERT_EQ(frame->WriteToStore(swap.File(), 0), 0);
    // The base and barcode parts stay whole and 40 bytes of the address block remain, so the
    // failure can come only from the last part. The frame must then hold the defaults, not half of
    // the stored settings.
    ASSERT_EQ(FileSetLength(swap.File(), kFrameRecordBaseSize + kBarcodeSpecSize + 40), 0);
    CQuickAddressFrame damaged;
    EXPECT_NE(damaged.ReadFromStore(swap.File(), 0), 0);
    EXPECT_EQ(damaged.Address(), AddressSpec{});
}

// ---- merged values ----

TEST_F(DataFramesTest, FieldFramesShowTheRecordOrTheirPlaceholder) {
    auto* frame = PlaceAt<CDBFieldFrame>(kFrameField);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ident.barcodeFlag, 0);
    EXPECT_EQ(frame->Spec().symbology, kBarcodePostnet);
    // Without data the frame shows its field name in brackets, and the barcode flag adds a word
    // inside them. Neither form touches the record.
    frame->SetFieldId(FieldLastName);
    EXPECT_EQ(Data(*frame), "[LastName]");
    frame->SetBarcodeFlag(true);
    EXPECT_EQ(Data(*frame), "[Barcoded LastName]");
    frame->SetBarcodeFlag(false);
    // Printing merges without the show-data switch.
    frame->SetPrintOffset(1, 0, 0, 0);
    EXPECT_EQ(Data(*frame), "Lee");
    frame->SetPrintOffset(0, 0, 0, 0);
    // Taken after leaving print mode, so it is the width of "[LastName]". The value "Lee" is
    // shorter, and the frame has to shrink to it.
    const int16_t placeholderWidth = frame->attr.geometry.width;
    frame->SetShowData(true);
    EXPECT_EQ(Text(frame->Spec().data), "Lee");
    EXPECT_LT(frame->attr.geometry.width, placeholderWidth);
    const auto drawn = TextsDrawn(*frame);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Lee");
    EXPECT_GT(DarkPixels(Render(*frame), frame->Bounds()), 0);
}

TEST_F(DataFramesTest, AZipFieldKeepsOnlyDigitsWhenTheDatabaseSaysSo) {
    struct Case {
        bool reader;
        int32_t format;
        bool current;
        std::string want;
    };
    // Format 0 strips everything but digits, turning 62701-1234 into 627011234, and format 1 keeps
    // the text as stored. With no reader set, the result is the same as for format 0.
    const Case cases[] = {
        {false, 0, true, "627011234"},
        {true, 0, true, "627011234"},
        {true, 1, true, "62701-1234"},
    };
    auto* frame = PlaceAt<CDBFieldFrame>(kFrameField);
    frame->SetFieldId(FieldZipCode);
    frame->SetShowData(true);
    for (const Case& c : cases) {
        zipFormatValue = c.format;
        SetZipFormatReader(c.reader ? &ZipFormatOf : nullptr);
        EXPECT_EQ(Data(*frame), c.want) << c.format;
    }
    // Return-address labels have no current database to ask.
    SetZipFormatReader(nullptr);
    // These flags sit in shared state, so each is put back to 0 before the next check. A return
    // address gives no answer at all, while the no-merge flag still gives one: 0, as no reader is
    // set.
    OpenDatabases().returnAddress = 1;
    EXPECT_FALSE(CurrentZipFormat().has_value());
    OpenDatabases().returnAddress = 0;
    // The no-merge flag does not hide the database from the question.
    OpenDatabases().noMerge = 1;
    EXPECT_EQ(CurrentZipFormat(), 0);
    OpenDatabases().noMerge = 0;
}

TEST_F(DataFramesTest, ARightAlignedFieldGrowsToTheLeft) {
    auto* frame = PlaceAt<CDBFieldFrame>(kFrameField);
    frame->SetFieldId(FieldCity);
    frame->SetAlignment(3);
    Rect named;
    frame->GetContentRect(&named);
    EXPECT_EQ(named.left, 0);
    frame->SetShowData(true);
    // The right edge is the fixed one, so extra width turns into a negative left. If the
    // placeholder were 40 wide and the value 70, the rectangle would run from -30 to 40.
    Rect value;
    frame->GetContentRect(&value);
    // "Springfield" is longer than "[City]": the value ends where the
    // placeholder ends.
    EXPECT_LT(value.left, 0);
    EXPECT_EQ(value.right, named.right);
}

TEST_F(DataFramesTest, AFieldBarcodeEncodesTheValueOnlyWithData) {
    auto* frame = PlaceAt<CDBFieldFrame>(kFrameField);
    frame->SetFieldId(FieldZipCode);
    frame->SetBarcodeFlag(true);
    // Without data the placeholder is written as text, not barred.
    auto drawn = TextsDrawn(*frame);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "[Barcoded ZipCode]");
    frame->SetShowData(true);
    const QImage bars = Render(*frame);
    // The hyphen is gone before the value is encoded, leaving nine digits.
    EXPECT_EQ(Text(frame->Spec().data), "627011234");
    EXPECT_GT(DarkPixels(bars, frame->Bounds()), 100);
    // The drawing may hold no text at all, so emptiness is tested before the first entry is read.
    EXPECT_TRUE(TextsDrawn(*frame).empty() || TextsDrawn(*frame)[0].text != "[Barcoded ZipCode]");
}

TEST_F(DataFramesTest, NotesFramesPourTheNotesOrBarcodeTheirFirstLine) {
    // Longer than the barcode data may be: the last case below keeps only the first 254 of these
    // 300 characters.
    const std::string longLine(300, '7');
    Notes("First line\rsecond line\rthird");
    auto* notes = PlaceAt<CDBNotesFrame>(kFrameNotes);
    ASSERT_NE(notes, nullptr);
    const int16_t width = notes->attr.geometry.width;
    // The width is that of the placed rectangle, 200 - 40. Unlike a field frame, a notes frame
    // keeps it for the placeholder and for the poured text alike.
    EXPECT_EQ(width, 160);

    auto drawn = TextsDrawn(*notes);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "[Notes]");
    EXPECT_EQ(notes->attr.geometry.width, width);

    notes->SetShowData(true);
    // Drawing is what pours the notes into a story, so the story id is checked only after this
    // call.
    Render(*notes);
    ASSERT_NE(notes->ident.storyId, 0);
    CStoryTable* stories = doc->StoryTable();
    // The entry has to be loaded and held before its text manager is used. Two carriage returns
    // make three paragraphs; the line count may be higher, since a line can wrap.
    ASSERT_EQ(stories->LoadEntry(notes->ident.storyId, kEntryHeld), 0);
    EXPECT_EQ(stories->TextManager()->Count(), 3);
    EXPECT_GE(notes->LineCount(), 3);
    EXPECT_EQ(notes->attr.geometry.width, width);
    // Each drawing pours the notes anew into one story of the frame.
    const int32_t storiesBefore = stories->Count();
    Render(*notes);
    EXPECT_EQ(stories->Count(), storiesBefore);

    struct Case {
        std::string notes;
        std::string data;
    };
    // Either a carriage return or a line feed ends the first line, and the rest of the notes is
    // left out.
    const Case cases[] = {
        {"First line\rsecond line", "First line"},
        {"one\ntwo", "one"},
        {longLine, longLine.substr(0, 254)},
    };
    notes->SetBarcodeFlag(true);
    for (const Case& c : cases) {
        Notes(c.notes);
        EXPECT_EQ(Data(*notes), c.data);
    }
}

// ---- quick address ----

TEST_F(DataFramesTest, AnAddressBlockLaysOutTheRecordUnderItsPostnetCode) {
    auto* frame = PlaceAt<CQuickAddressFrame>(kFrameAddress);
    ASSERT_NE(frame, nullptr);
    frame->SetBarcodeFlag(false);
    frame->SetShowData(true);
    const auto plain = TextsDrawn(*frame);
    ASSERT_EQ(plain.size(), 7u);
    // Each filled field is written as a text of its own with a space after it. The delivery point
    // is not among them: it goes only into the code.
    const std::string want[] = {"Dr ", "Ann ", "Lee ", "1 Main St ", "Springfield ", "IL ", "62701-1234 "};
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(plain[i].text, want[i]);
    // First name and last name share a line; the city starts a new one.
    EXPECT_EQ(plain[1].at.y, plain[2].at.y);
    // plain[3] is the street. It lies below the names and starts at the same x as the first name,
    // so both stand at the head of a line.
    EXPECT_GT(plain[2].at.x, plain[1].at.x);
    EXPECT_GT(plain[3].at.y, plain[2].at.y);
    EXPECT_EQ(plain[3].at.x, plain[1].at.x);

    frame->SetBarcodeFlag(true);
    EXPECT_GT(frame->attr.geometry.height, 0);
    const auto barred = TextsDrawn(*frame);
    ASSERT_EQ(barred.size(), 7u);
    // The code takes its space above the address, so the first line moves down by comparison with
    // the plain layout.
    EXPECT_GT(barred[0].at.y, plain[0].at.y);
    EXPECT_EQ(Text(frame->Spec().data), "62701123456");
    EXPECT_EQ(frame->Address().postnet, 1);
    EXPECT_GT(DarkPixels(Render(*frame), frame->Bounds()), 0);
}

// On paper a frame's background is painted once, in its own colour: a
// coat of white under it would never show.
TEST_F(DataFramesTest, APrintedAddressBlockPaintsItsBackgroundOnce) {
    for (uint8_t back : {uint8_t(0), uint8_t(5)}) {
        // Placed directly and not through PlaceAt, which would remove the very background this
        // test is about.
        auto* frame = Place<CQuickAddressFrame>(kFrameAddress, Rect{40, 40, 200, 160});
        ASSERT_NE(frame, nullptr);
        frame->attr.backColor = back;
        frame->attr.fillPattern = 1;
        ColorRef colour = 0;
        doc->ColorTable()->GetTintedColor(&colour, back, 100);
        host::DrawRecording recording;
        // Print mode is on only around the draw. The list of painted colours must then equal a
        // list of one, so a second coat fails the test even in the same colour.
        frame->SetPrintOffset(1, 0, 0, 0);
        {
            host::DrawContext dc(recording);
            frame->Draw(dc, false);
        }
        frame->SetPrintOffset(0, 0, 0, 0);
        std::vector<ColorRef> painted;
        for (const host::DrawCall* call : recording.named("PaintRegion"))
            painted.push_back(call->brush.color);
        EXPECT_EQ(painted, std::vector<ColorRef>{colour}) << int(back);
        EXPECT_FALSE(recording.named("TextOut").empty());
        // The document keeps placed frames, so this one is removed before the next colour is
        // tried.
        doc->DeleteFrame(frame);
    }
}

TEST_F(DataFramesTest, OnlyFiveNineOrElevenDigitsMakeAPostnetCode) {
    struct Case {
        std::string zip;
        std::string point;
        std::string data;
        bool bars;
    };
    // Digits of the zip code and delivery point are joined: 5, 5 + 4 or 5 + 4 + 2 give bars. Four
    // digits are still returned as data but produce no bars.
    const Case cases[] = {
        {"62701", "", "62701", true},
        {"62701-1234", "", "627011234", true},
        {"62701-1234", "56", "62701123456", true},
        {"6270", "", "6270", false},
    };
    auto* frame = PlaceAt<CQuickAddressFrame>(kFrameAddress);
    frame->SetShowData(true);
    frame->SetBarcodeFlag(false);
    // The height of the first line with the code switched off is the yardstick: a line lower than
    // this means that room was made for bars.
    const int32_t plainTop = TextsDrawn(*frame).at(0).at.y;
    frame->SetBarcodeFlag(true);
    for (const Case& c : cases) {
        // Only these two fields are replaced, and an empty point clears the earlier 56. The names,
        // street and city stay, which is why seven texts are still expected.
        database.Record({{FieldZipCode, c.zip}, {FieldDeliveryPoint, c.point}});
        // The record changed without the frame being told, so it is measured again before it is
        // drawn.
        frame->Recalc(false);
        const auto drawn = TextsDrawn(*frame);
        EXPECT_EQ(Data(*frame), c.data) << c.zip;
        // The address is drawn whether or not a code goes above it.
        ASSERT_EQ(drawn.size(), 7u) << c.zip;
        EXPECT_EQ(drawn[0].at.y > plainTop, c.bars) << c.zip;
    }
}

TEST_F(DataFramesTest, WithoutDataTheAddressShowsFieldNamesAndASampleCode) {
    auto* frame = PlaceAt<CQuickAddressFrame>(kFrameAddress);
    // The sample has 11 digits, the longest length that can be barred.
    EXPECT_EQ(Data(*frame), "12345678999");
    const auto drawn = TextsDrawn(*frame);
    // Two more than with data: here the names of fields that the test record leaves empty appear
    // as well.
    ASSERT_EQ(drawn.size(), 9u);
    EXPECT_EQ(drawn[0].text, "[Salutation] ");
    EXPECT_EQ(drawn[8].text, "[ZipCode] ");
}

// ---- the frame base and the barcode family ----

TEST_F(DataFramesTest, RecordsOfOtherKindsAreIgnoredByAFrame) {
    CFrame* rect = Place(kFrameRect, Rect{10, 10, 50, 50});
    ASSERT_NE(rect, nullptr);
    const FrameAttributeBlock before = rect->attr;
    // These setters can be called on any frame, so callers need not check the kind first. On a
    // plain rectangle they must leave the attributes alone.
    rect->SetBarcodeSpec(BarcodeSpec{});
    rect->SetCounterSpec(CounterSpec{});
    rect->SetAddressSpec(AddressSpec{});
    rect->SetCounterIndex(4);
    EXPECT_EQ(rect->attr, before);
}

TEST_F(DataFramesTest, ATurnedBarcodeFrameShowsItsTextTurned) {
    auto* frame = Place<CBarcodeFrame>(kFrameBarcode, Rect{300, 100, 305, 105});
    ASSERT_NE(frame, nullptr);
    frame->attr.backColor = kNoBackground;
    frame->SetBarcodeFlag(false);
    frame->SetFontSize(24);
    BarcodeSpec spec = frame->Spec();
    // The data starts with its length, so the ten letters are copied in after the count and
    // without a terminator.
    spec.data[0] = 10;
    std::memcpy(spec.data + 1, "MMMMMMMMMM", 10);
    frame->SetBarcodeSpec(spec);
    // The change is announced before the angle is written directly into the geometry, and Recalc
    // then works out the turned frame.
    frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame->attr.geometry.angle = 90;
    frame->Recalc(true);
    const QImage image = Render(*frame);
    // The limits start reversed so that the first dark pixel replaces all four. If none is found,
    // left stays at 900 and right at 0, and the check after the loop fails.
    int32_t left = 900, right = 0, top = 330, bottom = 0;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if (Dark(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    // A line of ten wide letters stands upright once turned.
    EXPECT_GT(bottom - top, 2 * (right - left));
}

}  // namespace
