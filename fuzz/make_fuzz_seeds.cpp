// Writes the seed inputs of every harness, made with the program's own
// writers where it has one: make_fuzz_seeds <folder>. Each harness's seeds
// go into <folder>/<harness>/, with the harness's choice byte in front
// where it takes one.
#include "dbengine/base64.h"
#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/field_table.h"
#include "dbengine/memo_file.h"
#include "dbengine/ldif_file.h"
#include "dbengine/quoted_printable.h"
#include "dbengine/return_address.h"
#include "dbforms/db_defaults_file.h"
#include "docmodel/frame.h"
#include "docmodel/frame_blocks.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/doc_prefs.h"
#include "editor/label_prefs.h"
#include "editor/label_type_list.h"
#include "editor/labels_doc.h"
#include "editor/print_settings.h"
#include "editor/units.h"
#include "fuzz/fuzz_support.h"
#include "host/data_folder.h"
#include "host/packed_dib.h"
#include "host/wmf_converter.h"
#include "platform/file_functions.h"
#include "platform/little_endian.h"
#include "platform/mem_handle.h"
#include "tests/support/encoded_text.h"
#include "text/user_dictionary.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The output folder, without a trailing slash; main sets it before the first call of Seed.
std::string gOut;

// Writes one seed: the choice byte (when not negative) and the bytes.
void Seed(const char* harness, const std::string& name, const std::string& bytes, int choice = -1) {
    // The harness folder is made on demand, and mkpath also accepts one that exists, so the order
    // of the calls does not matter. A second seed of the same harness and name replaces the first.
    const std::string folder = gOut + "/" + harness;
    QDir().mkpath(QFile::decodeName(folder.c_str()));
    if (FILE* f = std::fopen((folder + "/" + name).c_str(), "wb")) {
        // fputc stores one byte, so a choice must fit 0 to 255. Harnesses that take their whole
        // input as data leave the default of -1, and their seed begins with the first byte of
        // bytes.
        if (choice >= 0)
            std::fputc(choice, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// A kind's position in this table, not its value, is what the fuzz_frame_record seeds carry as
// choice byte: kFrameText is 5 and kFrameAddress 11. Moving an entry changes the first byte of the
// seeds after it.
const int16_t kKinds[] = {
    kFramePlain, kFrameRect,         kFrameRoundRect,     kFrameEllipse, kFrameLine,    kFrameText,
    kFrameArc,   kFramePicture,      kFrameGroup,         kFrameBarcode, kFrameCounter, kFrameAddress,
    kFrameField, kFrameFieldPicture, kFrameRecordPicture, kFrameNotes,   kFrameCurve};

// The largest text box and quick-address block a geometry holds, turned by
// 4e-37 degrees with a transparent fill, as records and in a document.
void LargestBoxSeeds() {
    CLabelsDoc doc;
    doc.autoDelete = false;
    doc.CreateNew(zendrel::fuzz::AddressSheet());
    doc.GoToPage(1);
    const std::string swap = zendrel::fuzz::Folder() + "frame.rec";
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        if (kKinds[i] != kFrameText && kKinds[i] != kFrameAddress)
            continue;
        CFrame* frame = doc.CreateFrame(kKinds[i]);
        if (!frame)
            continue;
        // Both sides are 32767 long, the largest signed 16-bit number, while the far edges lie
        // beyond that, at 32967 and 32847.
        frame->SetBounds(Rect{200, 80, 200 + 32767, 80 + 32767});
        // Small, but still a normal float and not zero: a test for an angle of 0 takes the frame
        // as turned, although no corner moves by a measurable amount.
        frame->attr.geometry.angle = 4e-37f;
        frame->attr.fillPattern = 1;
        frame->attr.backColor = kNoBackground;
        // The angle and fill were assigned straight to the attributes, so the frame is
        // recalculated before it is written.
        frame->Recalc(true);
        FileHandle file = kInvalidFileHandle;
        if (FileCreateAlways(zendrel::fuzz::PathOf(swap), FileAccessReadWrite, &file) == 0) {
            frame->WriteToStore(file, 0);
            // The file is closed before ReadAll opens it again by its path.
            FileClose(file);
            Seed("fuzz_frame_record", "largest-turned-by-nothing" + std::to_string(kKinds[i]),
                 zendrel::fuzz::ReadAll(swap), int(i));
        }
    }
    const std::string path = zendrel::fuzz::Folder() + "largest.lbl";
    // The document is saved after the loop, so one file holds both boxes.
    if (doc.OnSaveDocument(QFile::decodeName(path.c_str())))
        Seed("fuzz_label_document", "largest-turned-by-nothing.lbl", zendrel::fuzz::ReadAll(path));
}

void DocumentSeeds() {
    CLabelsDoc doc;
    doc.autoDelete = false;
    doc.CreateNew(zendrel::fuzz::AddressSheet());
    doc.GoToPage(1);
    const std::string swap = zendrel::fuzz::Folder() + "frame.rec";
    int32_t y = 80;
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        CFrame* frame = doc.CreateFrame(kKinds[i]);
        // A kind the document does not create is passed over; it gets no record seed, and y stays
        // where it was.
        if (!frame)
            continue;
        frame->SetBounds(Rect{200, y, 260, y + 20});
        // The frames are 20 high but only 4 apart, so neighbours overlap: the first spans 80 to
        // 100, the second 84 to 104.
        y += 4;
        FileHandle file = kInvalidFileHandle;
        if (FileCreateAlways(zendrel::fuzz::PathOf(swap), FileAccessReadWrite, &file) == 0) {
            frame->WriteToStore(file, 0);
            FileClose(file);
            const std::string record = zendrel::fuzz::ReadAll(swap);
            Seed("fuzz_frame_record", "kind" + std::to_string(kKinds[i]), record, int(i));
            // The same record once more with the top bit of the choice set. The table's positions
            // end at 16, so the bit never collides with one: kFrameRect gives 0x01 above and 0x81
            // here.
            Seed("fuzz_frame_record", "pasted" + std::to_string(kKinds[i]), record, int(i | 0x80));
        }
    }
    const std::string path = zendrel::fuzz::Folder() + "seed.lbl";
    if (doc.OnSaveDocument(QFile::decodeName(path.c_str())))
        Seed("fuzz_label_document", "frames.lbl", zendrel::fuzz::ReadAll(path));
    // This reuses the frame.rec path, which is free again because the loop has closed and read
    // each of its records.
    LargestBoxSeeds();
    // A text box with two paragraphs, so the stories section has a story.
    CLabelsDoc text;
    text.autoDelete = false;
    text.CreateNew(zendrel::fuzz::AddressSheet());
    text.GoToPage(1);
    if (CFrame* box = text.CreateFrame(kFrameText)) {
        box->SetBounds(Rect{200, 80, 300, 120});
        // Story ids 0 and 0xFFFF both mean that the box has no story yet, and only then is a new
        // one made for it.
        const uint16_t story = box->ident.storyId != 0 && box->ident.storyId != 0xFFFF
                                   ? box->ident.storyId
                                   : text.FrameTable()->NewStoryForFrame(box, true);
        const char words[] = "Corvenna labels\rsecond paragraph";
        // The block holds the 32 characters without the closing zero: 15, the carriage return
        // between the paragraphs, and 16.
        if (MemHandle block = MemHandleNew(sizeof words - 1)) {
            std::memcpy(block->data, words, sizeof words - 1);
            text.StoryTable()->ImportText(block, story);
            // The block is still this function's own after the import, so it is released here.
            MemHandleFree(&block);
        }
    }
    const std::string textPath = zendrel::fuzz::Folder() + "text.lbl";
    if (text.OnSaveDocument(QFile::decodeName(textPath.c_str())))
        Seed("fuzz_label_document", "text.lbl", zendrel::fuzz::ReadAll(textPath));
    CLabelsDoc empty;
    empty.autoDelete = false;
    // No page is chosen and no frame is made, so this file shows a document as CreateNew leaves
    // it.
    empty.CreateNew(zendrel::fuzz::AddressSheet());
    const std::string emptyPath = zendrel::fuzz::Folder() + "empty.lbl";
    if (empty.OnSaveDocument(QFile::decodeName(emptyPath.c_str())))
        Seed("fuzz_label_document", "empty.lbl", zendrel::fuzz::ReadAll(emptyPath));
}

void LabelTypeSeeds() {
    const std::string path = zendrel::fuzz::Folder() + "BVLabels.dat";
    {
        // The list lives in a block of its own so that it is gone before ReadAll takes the file;
        // the second list below then starts on the same path.
        CLabelTypeList list;
        list.CreateFile(zendrel::fuzz::PathOf(path));
        list.Add(zendrel::fuzz::AddressSheet());
        // The same sheet measured in centimeters, so that the seed holds types of two different
        // units.
        CLabelType cm = zendrel::fuzz::AddressSheet();
        cm.ConvertUnits(UnitCentimeters);
        list.Add(cm);
        list.SaveFile();
    }
    Seed("fuzz_label_types", "two.dat", zendrel::fuzz::ReadAll(path), 0);
    {
        CLabelTypeList list;
        list.CreateFile(zendrel::fuzz::PathOf(path));
        list.WriteBuiltInList();
    }
    // The seed is cut at 12 + 8 * 317 = 2548 bytes, or at the end of the file if that comes first.
    const std::string builtIn = zendrel::fuzz::ReadAll(path);
    // The first few types of the built-in list keep the seed small.
    Seed("fuzz_label_types", "built-in.dat",
         builtIn.substr(0, std::min<size_t>(builtIn.size(), 12 + 8 * 317)), 0);
    // The import has no writer: one line as the import takes it.
    Seed("fuzz_label_types", "import.txt",
         "5160\tAddress\t\"Address Labels\"\tLabel\t1\t2.625\t0.0625\t3\t10\t0.5\t0.1875\t2.75\t1\r\n", 1);
}

void DatabaseSeeds() {
    const std::string folder = zendrel::fuzz::Folder() + "db/";
    QDir().mkpath(QFile::decodeName(folder.c_str()));
    const PathRecord path = zendrel::fuzz::PathOf(folder + "seed.dbl");
    {
        CDBEngine engine;
        // Without a record file there is nothing to seed, so neither the database nor the recovery
        // harness gets one.
        if (engine.Create(path) != 0)
            return;
        DBHeader header;
        // The header area is written first, before the data start is set and records are added. It
        // is written again at the end, because the counts change in between.
        WriteDBHeaderArea(engine.RecordFile(), header, false);
        engine.SetDataStart(kDefaultDataStart);
        engine.SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2],
                           header.bulkMailLevel, header.descending);
        engine.SyncHeaderCounts(true, &header);
        engine.RebuildView(CategoryWordsOf(header), header);
        const char* names[] = {"Adams", "Baker", "Clark", "Dixon"};
        for (int i = 0; i < 4; ++i) {
            // Each pass leaves any stored record behind by going to (-1, -1), then fills the
            // current record and adds it.
            engine.GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
            CDBRecord& r = engine.CurrentRecord();
            r.SetFieldText(FieldLastName, names[i]);
            r.SetFieldText(FieldCity, "Springfield");
            // Only Adams and Clark, at 0 and 2, get notes, so the seed holds records with a memo
            // and records without.
            if (i % 2 == 0)
                r.SetField(FieldNotes, "notes of a record", kFieldSourceCString, kMemoNotes, 0);
            // The mark is cleared by hand once the fields are filled, and it must happen before
            // AddRecord takes the record.
            r.SetFlag(RecordEmpty, false);
            engine.AddRecord(ComputeRow::kNo, KeepCurrent::kYes);
        }
        // One of the four records is deleted again, so the files show a deletion besides the live
        // records.
        engine.GoToRow(1, SeekIndex::kYes, KeepCurrent::kYes);
        engine.DeleteRecord(true);
        // The counts are brought up to date after the deletion and before the header is written,
        // or the stored header would describe an earlier state.
        engine.SyncHeaderCounts(false, &header);
        WriteDBHeaderArea(engine.RecordFile(), header, false);
        // The database is closed, with its index kept, before the folder is listed below; the
        // files are then read by name.
        engine.Close(DiscardIndex::kNo, ShowProgress::kNo);
    }
    const QStringList files = QDir(QFile::decodeName(folder.c_str())).entryList(QDir::Files);
    for (const QString& name : files) {
        const std::string bytes = zendrel::fuzz::ReadAll(folder + QFile::encodeName(name).toStdString());
        // The extension decides the choice byte: .dbl is 0, .mbl is 1, and any other file the
        // engine left in the folder is 2.
        const int choice = name.endsWith(".dbl") ? 0 : name.endsWith(".mbl") ? 1 : 2;
        Seed("fuzz_database", QFile::encodeName(name).toStdString(), bytes, choice);
        // The recovery harness takes its whole input as the record file, so this copy goes without
        // a choice byte.
        if (choice == 0)
            Seed("fuzz_recover", "seed.dbl", bytes);
    }
}

void ExchangeSeeds() {
    // Delimited text and vCards have no writer of their own here: typical files.
    Seed(
        "fuzz_exchange", "list.csv",
        "\"Last\",\"First\",\"City\"\r\n\"Adams\",\"Ann\",\"Springfield\"\r\nBaker,  Bob ,\"Shelby, NC\"\r\n",
        0);
    // Delimited text like the list above, but with tabs and a choice of 4 instead of 0.
    Seed("fuzz_exchange", "list.tab", "Last\tFirst\tCity\r\nAdams\tAnn\tSpringfield\r\n", 4);
    Seed("fuzz_exchange", "cards.vcf",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Adams;Ann\r\nFN:Ann Adams\r\nORG:Corvenna\r\n"
         "ADR;WORK:;;1 Main St;Springfield;IL;62701;USA\r\nTEL;WORK:555-0100\r\n"
         "NOTE;ENCODING=QUOTED-PRINTABLE:two=0D=0Alines\r\nEND:VCARD\r\n",
         1);
    // Other programs' shapes: the published address order cut short, names
    // as categories, CR CR LF line ends with a folded value, no END line.
    Seed("fuzz_exchange", "phone.vcf",
         "BEGIN:VCARD\r\r\nVERSION:2.1\r\r\nN:Town;Any\r\r\n"
         "ADR;WORK:P.O. Box 101;;;Any Town;CA;91921-1234\r\r\n"
         "CATEGORIES:category1\\, category2\r\r\n"
         "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQEA\r\r\n YABgAAD/2wBDAAgGBgcGBQgHBwcJ\r\r\n\r\r\n"
         "END:VCARD\r\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Broadway;Bea\r\n"
         "ADR:;222 Broadway;Suite 100;New York;NY;98765;USA\r\n",
         1);
    // The two accented letters lie outside ASCII, yet each is still a single 16-bit unit.
    Seed("fuzz_exchange", "cards16.vcf",
         zendrel::test::Utf16Bytes(u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\u00fcller;Zo\u00eb\r\nEND:VCARD\r\n",
                                   true, false),
         1);
    const std::string path = zendrel::fuzz::Folder() + "seed.ldif";
    FileHandle file = kInvalidFileHandle;
    if (FileCreateAlways(zendrel::fuzz::PathOf(path), FileAccessReadWrite, &file) == 0) {
        {
            // The inner block ends the writer's life before the handle it was attached to is
            // closed.
            CLdifFile ldif;
            ldif.AttachFile(file);
            ldif.WriteVersionLine();
            ldif.ClearEntries();
            // SetEntry fills the current entry and AddCurrentEntry puts it on the list, so the two
            // go in pairs; WriteEntries comes last and writes the collected list.
            ldif.SetEntry("cn", "Ann Adams", LdifText);
            ldif.AddCurrentEntry(false);
            ldif.SetEntry("l", "Springfield", LdifText);
            ldif.AddCurrentEntry(false);
            // LDIF allows neither a line break nor a byte above 0x7F in a plain value, so this
            // value calls for the base64 form.
            ldif.SetEntry("description", "two\r\nlines \xE9", LdifText);
            ldif.AddCurrentEntry(false);
            ldif.WriteEntries();
        }
        FileClose(file);
        Seed("fuzz_exchange", "people.ldif", zendrel::fuzz::ReadAll(path), 2);
    }
}

void CodecSeeds() {
    // The sample has what quoted-printable must escape: an equals sign, control characters and
    // bytes above 0x7F. Its 31 bytes leave one over after ten groups of three, so the base64 form
    // ends in two padding characters and is 44 long.
    const std::string sample = "Corvenna labels \xE9t\xE9\r\n= 100% \x01\x02\xFF";
    CBase64Coder base64;
    Seed("fuzz_codecs", "base64", base64.Encode(sample.data(), int32_t(sample.size()), 76), 2);
    CQuotedPrintableCoder qp;
    Seed("fuzz_codecs", "quoted", qp.Encode(sample.data(), int32_t(sample.size()), 76), 3);
}

void PictureSeeds() {
    // A width of 9 makes the rows need padding at each depth, since DIB rows are multiples of four
    // bytes: 2 bytes become 4 at 1 bit, 9 become 12 at 8 bits, and 27 become 28 at 24 bits.
    QImage image(9, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    // One blue pixel off the centre of a red picture, so that a flipped picture or swapped colour
    // channels would show.
    image.setPixel(3, 2, qRgb(0, 0, 255));
    for (int bits : {1, 8, 24}) {
        const std::vector<uint8_t> dib = host::ImageToPackedDib(image, bits);
        const std::string bytes(dib.begin(), dib.end());
        Seed("fuzz_pictures", "packed" + std::to_string(bits), bytes, 0);
        // A ".bmp" file: the file header in front of the packed DIB.
        std::string bmp(14, '\0');
        bmp[0] = 'B';
        bmp[1] = 'M';
        // The size of the whole file, counting the 14 bytes of this header.
        PutLE32(reinterpret_cast<uint8_t*>(bmp.data() + 2), uint32_t(14 + bytes.size()));
        // Where the pixels start. They are the last part of the packed DIB, so their size is taken
        // from the end, which spares working out the colour table: at 24 bits that is 28 * 5 = 140
        // bytes.
        PutLE32(reinterpret_cast<uint8_t*>(bmp.data() + 10),
                uint32_t(14 + bytes.size() - size_t(host::DibStride(9, bits)) * 5));
        Seed("fuzz_pictures", "file" + std::to_string(bits) + ".bmp", bmp + bytes, 2);
    }
}

// A Windows metafile: its header, then records of (size in words, function, parameters).
std::string MakeWmf() {
    // Metafile records store their parameters last first: the rectangle's 80, 150, 10, 10 are
    // bottom, right, top and left, and the window extent is 200 wide and 100 high. The brush is
    // created before SelectObject picks it as object 0, and the shapes follow.
    std::vector<std::vector<uint16_t>> records = {
        {0x020C, 100, 200},                          // SetWindowExt
        {0x020B, 0, 0},                              // SetWindowOrg
        {0x02FC, 0, 0x00FF, 0, 0},                   // CreateBrushIndirect
        {0x012D, 0},                                 // SelectObject
        {0x041B, 80, 150, 10, 10},                   // Rectangle
        {0x0418, 90, 190, 20, 110},                  // Ellipse
        {0x0817, 60, 40, 20, 180, 90, 190, 10, 10},  // Arc
        {0x0000},                                    // EOF
    };
    std::string body;
    uint32_t maxRecord = 0;
    for (const auto& r : records) {
        // Two words for the size and one for the function, then the parameters; r counts the
        // function too, hence the - 1. The rectangle has 3 + 5 - 1 = 7 words, and the arc's 11 are
        // the largest, which the header must state.
        const uint32_t words = uint32_t(3 + r.size() - 1);
        maxRecord = std::max(maxRecord, words);
        uint8_t head[6];
        PutLE32(head, words);
        PutLE16(head + 4, r[0]);
        body.append(reinterpret_cast<char*>(head), 6);
        for (size_t i = 1; i < r.size(); ++i) {
            uint8_t w[2];
            PutLE16(w, r[i]);
            body.append(reinterpret_cast<char*>(w), 2);
        }
    }
    host::WmfHeader header;
    header.type = 1;
    header.headerSize = 9;
    header.version = 0x0300;
    // Sizes here are in 16-bit words: the header's 18 bytes are the 9 above, and with a body of 98
    // bytes the file comes to (18 + 98) / 2 = 58.
    header.sizeWords = uint32_t((18 + body.size()) / 2);
    // The brush is the only object the records create.
    header.objects = 1;
    header.maxRecord = maxRecord;
    std::string bytes(18, '\0');
    host::WriteWmfHeader(header, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes + body;
}

void MetafileSeeds() {
    const std::string wmf = MakeWmf();
    Seed("fuzz_metafile", "shapes.wmf", wmf, 0);
    // The choice is 8, which like the 2 of the bitmap files leaves 2 when divided by 3; the EMF
    // below has 11 and the EPS 14.
    Seed("fuzz_pictures", "shapes.wmf", wmf, 2 + 3 * 2);
    const Rect window{0, 0, 200, 100};
    // The target of 2540 by 1270 keeps the window's two to one shape. If the conversion fails,
    // only the EMF seeds are left out.
    if (auto emf = host::ConvertWmfToEmf(reinterpret_cast<const uint8_t*>(wmf.data()), wmf.size(), 2540, 1270,
                                         &window)) {
        const std::string bytes(emf->begin(), emf->end());
        Seed("fuzz_metafile", "shapes.emf", bytes, 1);
        Seed("fuzz_pictures", "shapes.emf", bytes, 2 + 3 * 3);
    }
}

void EpsSeeds() {
    // The first bounding box is put off with (atend), so the real one, 0 0 100 50, has to be found
    // in the trailer.
    const std::string eps =
        std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\n") +
        "newpath 0 0 moveto 100 50 lineto stroke\n%%Trailer\n%%BoundingBox: 0 0 100 50\n%%EOF\n";
    Seed("fuzz_eps_header", "plain.eps", eps);
    // The binary header in front of the PostScript section.
    std::string binary(30, '\0');
    const uint8_t magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    std::memcpy(binary.data(), magic, 4);
    // The PostScript section starts right behind the 30 header bytes, and its length follows. The
    // fields of the other sections stay zero, as there is no preview.
    PutLE32(reinterpret_cast<uint8_t*>(binary.data() + 4), 30);
    PutLE32(reinterpret_cast<uint8_t*>(binary.data() + 8), uint32_t(eps.size()));
    Seed("fuzz_eps_header", "binary.eps", binary + eps);
    Seed("fuzz_pictures", "plain.eps", eps, 2 + 3 * 4);
}

void DictionarySeeds() {
    // An empty dictionary is a file of this many zero bytes; it has to be there before Open is
    // called.
    const std::string empty(size_t(kEmptyDictionarySize), '\0');
    const std::string path =
        zendrel::fuzz::WriteInput("user.dic", reinterpret_cast<const uint8_t*>(empty.data()), empty.size());
    {
        CUserDictionary dictionary;
        dictionary.RememberPath(zendrel::fuzz::PathOf(path));
        if (!dictionary.Open())
            return;
        // The words include a pair where one begins the other (labels, label), one with an
        // apostrophe and one of a single letter.
        for (const char* text : {"zendrel", "Corvenna", "labels", "label", "o'clock", "a"}) {
            std::array<unsigned char, 256> word{};
            // AddWord takes a length byte followed by the letters: "label" is 5 and then its five
            // characters. The length must not pass 255, which is also what the array has room for.
            word[0] = uint8_t(std::strlen(text));
            std::memcpy(word.data() + 1, text, word[0]);
            dictionary.AddWord(word.data());
        }
        dictionary.Close();
    }
    Seed("fuzz_dictionary", "user.dic", zendrel::fuzz::ReadAll(path));
}

void PreferenceSeeds() {
    const std::string data = QFile::encodeName(host::DataFolder()).toStdString() + "/";
    WriteLabelPrefs(LabelPrefs());
    // Values and flags share one file, as fuzz_preferences reads both from it, so both are written
    // before it is taken.
    WriteLabelPrefFlags(LabelPrefFlags());
    Seed("fuzz_preferences", "label-prefs", zendrel::fuzz::ReadAll(data + kLabelPrefsFileName), 0);
    DocPrefRecord record;
    // The path fuzz_preferences looks up; with another one the seed would hold no record for it to
    // find.
    std::strcpy(record.path, "/home/user/labels/party.lbl");
    record.frameRect = Rect{10, 10, 400, 300};
    record.page = 2;
    // The zoom is kept as a fraction: 3 over 2 is 150 percent.
    record.zoomNumerator = 3;
    record.zoomDenominator = 2;
    StoreDocPrefRecord(record);
    Seed("fuzz_preferences", "doc-prefs", zendrel::fuzz::ReadAll(data + kDocPrefsFileName), 1);
    char text[kFieldTextBufferSize] = "Corvenna";
    // True stores the buffer's text under the field. The buffer is used again for the street, so
    // each call must come before the next text is copied in.
    ReturnAddressFieldText(FieldCompany, true, text);
    std::strcpy(text, "1 Main St");
    ReturnAddressFieldText(FieldStreet, true, text);
    Seed("fuzz_preferences", "return-address", zendrel::fuzz::ReadAll(data + "BVLPreview"), 2);
}

void PrintSettingSeeds() {
    struct Variant {
        const char* name;
        double overlap;
        int16_t tileFlag;
        int margin;  // the printer's unprintable margin in points
    };
    // Each variant changes one thing against the default: the margin, the overlap or the tile
    // flag.
    for (const Variant& v : {Variant{"default", 25.0, 1, 18}, Variant{"no-margin", 25.0, 1, 0},
                             Variant{"wide-overlap", 200.0, 1, 18}, Variant{"untiled", 25.0, 0, 18}}) {
        PrintSettings settings;
        settings.tileOverlap = v.overlap;
        settings.tileFlag = v.tileFlag;
        std::string bytes(size_t(kPrintSettingsBytes), '\0');
        settings.Encode(reinterpret_cast<uint8_t*>(bytes.data()));
        // The margin follows the record as one further byte. The harness turns points into dots at
        // 300 per inch: 18 gives 18 * 300 / 72 = 75. No choice byte is passed, since the record
        // has to start at the first byte.
        bytes.push_back(char(v.margin));
        Seed("fuzz_print_settings", v.name, bytes);
    }
}

void TextImportSeeds() {
    // The import reads what other programs write; typical files, each with
    // its separator detected (7) or chosen in the dialog.
    Seed("fuzz_text_import", "comma.csv",
         "\"Adams\",\"Ann\",\"Corvenna\",\"1 Main St\",\"Springfield\",\"IL\",\"62701\"\r\n"
         "Baker,  Bob ,\"Shelby, NC\",,,,\r\n",
         7);
    // Holds empty fields in the middle of a line, a line with fewer fields than the one before,
    // and a blank last line.
    Seed("fuzz_text_import", "tabs.txt", "Clark\tCarol\t\t\tDover\r\nDixon\tDan\r\n\r\n", 7);
    // Choices below 6 are set as the index of the dialog's separator box, so 4 overrides what was
    // detected, while 7 leaves it alone.
    Seed("fuzz_text_import", "semicolons.txt", "Evans;Eve;03/14/2024;Notes of Eve\nFord;Fay\n", 4);
    Seed("fuzz_text_import", "utf8.txt", "\xEF\xBB\xBFG\xC3\xA9rard,\xC3\x89lodie\r\n", 1);
    Seed("fuzz_text_import", "utf16le.csv",
         zendrel::test::Utf16Bytes(u"First Name,Last Name\r\nZo\u00eb,M\u00fcller\r\n", true, true), 7);
    // Nothing marks the byte order here, so it can only be told from the text, whose ASCII
    // characters each have one zero byte.
    Seed("fuzz_text_import", "utf16be-unmarked.csv",
         zendrel::test::Utf16Bytes(u"Adams,Ann\r\nBaker,Bob\r\n", false, false), 7);
}

void PreferenceDialogSeeds() {
    const std::string data = QFile::encodeName(host::DataFolder()).toStdString() + "/";
    WriteLabelPrefs(LabelPrefs());
    Seed("fuzz_preference_dialogs", "label-prefs", zendrel::fuzz::ReadAll(data + kLabelPrefsFileName), 0);
    // The header in memory is dropped first, so that what is saved comes from a fresh load and not
    // from earlier work in this run.
    ForgetDefaultDBHeader();
    LoadDefaultDBHeader();
    SaveDefaultDBHeader();
    Seed("fuzz_preference_dialogs", "db-prefs", zendrel::fuzz::ReadAll(data + "BVLDBPref"), 1);
}

void PasteSeeds() {
    Seed("fuzz_paste", "text", "Ann Adams\r\n1 Main St\r\nSpringfield, IL 62701", 0);
    // Mixes both kinds of single line end with a tab, a two-byte and a three-byte UTF-8 character.
    Seed("fuzz_paste", "text-into-box", "one\ntwo\rthree \xC3\xA9t\xC3\xA9\t\xE2\x82\xAC", 1);
    QImage image(12, 7, QImage::Format_ARGB32);
    // The fill is partly transparent, with an alpha of 200, while the pixel set next is opaque, as
    // qRgb gives an alpha of 255.
    image.fill(QColor(0, 128, 255, 200));
    image.setPixel(3, 2, qRgb(255, 0, 0));
    for (const char* format : {"PNG", "BMP"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        Seed("fuzz_paste", std::string("picture.") + format, bytes.toStdString(), 2);
        // Bit 4 is added to the choice for the second copy of the same bytes: 2 becomes 6 here,
        // and 3 becomes 7 for the drawing below.
        Seed("fuzz_paste", std::string("over-picture.") + format, bytes.toStdString(), 2 | 4);
    }
    const std::string wmf = MakeWmf();
    const Rect window{0, 0, 200, 100};
    if (auto emf = host::ConvertWmfToEmf(reinterpret_cast<const uint8_t*>(wmf.data()), wmf.size(), 2540, 1270,
                                         &window)) {
        const std::string bytes(emf->begin(), emf->end());
        Seed("fuzz_paste", "drawing.emf", bytes, 3);
        Seed("fuzz_paste", "over-picture.emf", bytes, 3 | 4);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    // The folder is copied before Start, because QApplication may take arguments it knows out of
    // argv.
    gOut = argv[1];
    // The seed functions need the private folder and the application, so this comes before all of
    // them.
    zendrel::fuzz::Start(&argc, &argv);
    DocumentSeeds();
    LabelTypeSeeds();
    DatabaseSeeds();
    ExchangeSeeds();
    CodecSeeds();
    PictureSeeds();
    MetafileSeeds();
    EpsSeeds();
    DictionarySeeds();
    PreferenceSeeds();
    PrintSettingSeeds();
    TextImportSeeds();
    PreferenceDialogSeeds();
    PasteSeeds();
    return 0;
}
