/*
 * Builds the record form from the field table, hands its controls to the document and keeps the
 * web and mail buttons in step with their fields. The initial update makes the controls, reports
 * the form ready and then starts the timer that refreshes the buttons. The view keeps no copy of a
 * field's text: it asks the document for the edit each time, and a click turns that text into an
 * address for OpenUrl. When the view goes, the document first takes over pending edits and then
 * drops its pointers.
 */
#include "dbforms/view_data_entry.h"

#include "dbengine/field_table.h"
#include "dbforms/db_document.h"
#include "dbforms/form_field_controls.h"
#include "dbforms/memo_picture.h"
#include "dbforms/memo_text.h"
#include "host/cp1252.h"
#include "host/resources.h"
#include "platform/web_address.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

namespace {

constexpr int kNotesCaption = 1314;
constexpr int kWebIcon = 568;
constexpr int kMailIcon = 567;
constexpr int kFirstCaption = 1298;
constexpr int kFaxCaption = 1351;
constexpr int kShowNormal = 1;

// Where each field sits on the form, in dialog units: the caption left of
// the control, two columns of fields, the memo fields and the category
// boxes below.
struct FieldPlace {
    int32_t field;
    int column;
    int row;
};
// A field of the control list that has no entry here gets neither caption nor edit, as
// BuildControls skips it.
constexpr FieldPlace kPlaces[] = {
    {FieldDate, 0, 0},       {FieldSalutation, 0, 1}, {FieldFirstName, 0, 2},  {FieldLastName, 0, 3},
    {FieldTitle, 0, 4},      {FieldCompany, 0, 5},    {FieldStreet, 0, 6},     {FieldCity, 0, 7},
    {FieldState, 0, 8},      {FieldZipCode, 0, 9},    {FieldCountry, 0, 10},   {FieldPhone1, 1, 0},
    {FieldPhone2, 1, 1},     {FieldMobile, 1, 2},     {FieldFax, 1, 3},        {FieldWWW, 1, 4},
    {FieldEMail, 1, 5},      {FieldUserField1, 1, 6}, {FieldUserField2, 1, 7}, {FieldUserField3, 1, 8},
    {FieldUserField4, 1, 9},
};
// The vertical measures depend on each other. Row 10 starts at 5 + 10 * 14 = 145 and ends at 157,
// above the memos at 162; these end at 222, above the boxes at 226. The third row of boxes ends at
// 264, within the form's 268.
constexpr int kRowUnits = 14;
constexpr int kTopUnits = 5;
constexpr int kCaptionUnits = 50;
constexpr int kEditUnits = 112;
constexpr int kEditHeightUnits = 12;
constexpr int kColumnUnits = 170;
constexpr int kButtonWidthUnits = 17;
constexpr int kButtonHeightUnits = 10;
constexpr int kMemoTopUnits = 162;
constexpr int kMemoHeightUnits = 60;
constexpr int kBoxTopUnits = 226;
constexpr int kBoxWidthUnits = 67;
// Room for the category names: five boxes a row.
constexpr int kBoxesPerRow = 5;
constexpr int kBoxRowUnits = 13;

const FieldPlace* PlaceOf(int32_t field) {
    for (const FieldPlace& p : kPlaces) {
        if (p.field == field)
            return &p;
    }
    return nullptr;
}

// The fixed fields' captions: 1298 up in field order, Fax apart.
int CaptionIdOf(int32_t field) {
    if (field == FieldFax)
        return kFaxCaption;
    // Field 1 gives 1298. Fields after Fax step back by one more, because Fax takes no id from the
    // run.
    return kFirstCaption + field - 1 - (field > FieldFax ? 1 : 0);
}

// Without a document or a registered edit the text is empty, which the callers treat like an empty
// field.
std::string FieldText(CDBDocument* doc, int32_t field) {
    FieldEdit* edit = doc ? doc->FieldEditOf(field) : nullptr;
    return edit ? FieldControlText(edit) : std::string();
}

}  // namespace

std::string WebAddressToOpen(const std::string& text) {
    if (text.empty())
        return {};
    std::string address = text;
    if (QString::fromLatin1(address.substr(0, 4)).compare(QStringLiteral("www."), Qt::CaseInsensitive) == 0)
        address = "http://" + address;
    // Without a colon, substr returns the whole text, so the colon needs its own test; otherwise
    // the bare word "http" would pass. Any other scheme, or none, gives an empty result and
    // nothing is opened.
    const QString scheme = QString::fromLatin1(address.substr(0, address.find(':')));
    const bool web = address.find(':') != std::string::npos &&
                     (scheme.compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0 ||
                      scheme.compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0);
    return web ? address : std::string();
}

std::string MailAddressToOpen(const std::string& text) {
    if (text.empty())
        return {};
    // Only the address: "?", "&" and the like would add mail-client fields.
    const QByteArray encoded = QUrl::toPercentEncoding(host::FromCp1252(text), "@");
    // The escapes are made from UTF-8, so an é, one byte in code page 1252, leaves as %C3%A9.
    // "a?b" becomes "a%3Fb", while "@" stays as it is.
    return "mailto:" + encoded.toStdString();
}

CFVButton::CFVButton(CDBDocument* owner, int id, QWidget* parent) : QCheckBox(parent) {
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::NoFocus);
    setText(QStringLiteral("1234567891012"));
    // clicked comes from the user's action and not from setChecked(), so ticking a box from code
    // does not report a change.
    connect(this, &QCheckBox::clicked, this, [owner] {
        if (owner)
            owner->OnCategoryClicked();
    });
}

CViewDataEntry::CViewDataEntry(QWidget* parent) : host::View(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Only the interval is set here; the timer starts in OnInitialUpdate, once the buttons exist.
    buttonTimer_.setInterval(kButtonTimerMs);
    connect(&buttonTimer_, &QTimer::timeout, this, &CViewDataEntry::RefreshButtons);
}

CViewDataEntry::~CViewDataEntry() {
    // The child widgets are still alive in this body, since QWidget deletes them in its own
    // destructor later. This is the last point at which the document can read them.
    buttonTimer_.stop();
    if (CDBDocument* doc = GetDocument()) {
        // Edits still in the form are stored before the controls go.
        doc->RefreshRecordView(false);
        doc->ForgetFormControls();
    }
}

CDBDocument* CViewDataEntry::GetDocument() const {
    return dynamic_cast<CDBDocument*>(host::View::GetDocument());
}

QRect CViewDataEntry::Units(int x, int y, int w, int h) const {
    // Dialog units: a quarter of the average character width, an eighth of
    // the font's height.
    const QFontMetrics m = fontMetrics();
    // With an average width of 6 and a height of 16, an edit of 112 by 12 units becomes 168 by 24
    // pixels. Multiplying before dividing keeps the fraction until the end, and the minimum of 1
    // keeps a degenerate font from collapsing the form.
    const int cx = std::max(1, m.averageCharWidth());
    const int cy = std::max(1, m.height());
    return {x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8};
}

QSize CViewDataEntry::sizeHint() const { return Units(0, 0, kWidthUnits, kHeightUnits).size(); }

void CViewDataEntry::BuildControls() {
    CDBDocument* doc = GetDocument();
    // Pointers to earlier controls are dropped before new ones are registered.
    if (doc)
        doc->ForgetFormControls();
    // List positions count from 1, so the last one is included.
    for (int32_t pos = 1; pos <= FieldListCount(FieldListControls); ++pos) {
        const int32_t field = FieldAtListPos(pos, FieldListControls);
        const FieldPlace* place = PlaceOf(field);
        if (!place)
            continue;
        const int x = kTopUnits + place->column * kColumnUnits;
        const int y = kTopUnits + place->row * kRowUnits;
        const FieldDescriptor* d = FieldDescriptorOf(field);
        // A user field has its caption id in its descriptor, and its label goes to the document
        // along with the edit; for the fixed fields the document gets null instead of a label.
        const bool userField = d->listPos8 != 0;
        auto* caption = new QLabel(this);
        caption->setObjectName(QString::number(userField ? d->captionId : CaptionIdOf(field)));
        char name[kFieldNameBufferSize];
        FieldName(field, name, NumberUnnamed::kYes, InBrackets::kNo);
        caption->setText(host::FromCp1252(name));
        caption->setGeometry(Units(x, y + 2, kCaptionUnits, kEditHeightUnits - 2));
        FieldEdit* edit = CreateFieldControl(field, doc, this);
        const bool withButton = field == FieldWWW || field == FieldEMail;
        // The edit gives up the button's width and a gap of 2, so the right edges stay in line. In
        // the second column the edit runs from 227 to 320 and the button from 322 to 339, where a
        // plain edit ends too.
        const int editWidth = kEditUnits - (withButton ? kButtonWidthUnits + 2 : 0);
        edit->setGeometry(Units(x + kCaptionUnits + 2, y, editWidth, kEditHeightUnits));
        if (withButton) {
            auto* button = new QPushButton(this);
            const bool web = field == FieldWWW;
            button->setObjectName(QString::number(web ? kWebButton : kMailButton));
            button->setFocusPolicy(Qt::NoFocus);
            button->setIcon(
                QIcon(host::ResourcePath(QStringLiteral("icons/%1.svg").arg(web ? kWebIcon : kMailIcon))));
            button->setIconSize(QSize(16, 16));
            button->setGeometry(
                Units(x + kCaptionUnits + 4 + editWidth, y + 1, kButtonWidthUnits, kButtonHeightUnits));
            connect(button, &QPushButton::clicked, this,
                    web ? &CViewDataEntry::OpenWebAddress : &CViewDataEntry::OpenMailAddress);
            (web ? webButton_ : mailButton_) = button;
        }
        connect(edit, &CFilteredEdit::formKey, this, [this] { RefreshButtons(); });
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // The timer refreshes the buttons; this only keeps them current
            // when the form is filled.
            if (CDBDocument* d = GetDocument(); d && d->IsFormLoading())
                RefreshButtons();
        });
        if (doc)
            doc->SetFieldControls(field, edit, userField ? caption : nullptr);
    }
    // The caption of the notes opens them in the Notes dialog.
    auto* notesCaption = new QPushButton(QStringLiteral("Notes"), this);
    notesCaption->setObjectName(QString::number(kNotesCaption));
    notesCaption->setFlat(true);
    notesCaption->setFocusPolicy(Qt::NoFocus);
    notesCaption->setGeometry(Units(kTopUnits, kMemoTopUnits, kCaptionUnits, kEditHeightUnits - 2));
    connect(notesCaption, &QPushButton::clicked, this, [this] {
        if (CDBDocument* d = GetDocument())
            d->EditNotes();
    });
    const QRect notesPlace = Units(kTopUnits, kMemoTopUnits + kEditHeightUnits, kColumnUnits - 8,
                                   kMemoHeightUnits - kEditHeightUnits);
    auto* notes = new CMemoText(doc, FieldDescriptorOf(FieldNotes)->controlId, this);
    notes->setGeometry(notesPlace);
    picture_ = new CMemoPict(doc, FieldDescriptorOf(FieldImage)->controlId, this);
    // The picture has the size of the notes, moved one column to the right.
    picture_->setGeometry(notesPlace.translated(Units(kColumnUnits, 0, 0, 0).topLeft()));
    if (doc)
        doc->SetMemoWindows(notes, picture_);
    for (int32_t category = 0; category < 14; ++category) {
        auto* box = new CFVButton(doc, kFirstCategoryBox + category, this);
        // Category 13 falls in column 3 of row 2, which puts it at x 5 + 3 * 67 = 206 and y 226 +
        // 2 * 13 = 252.
        box->setGeometry(Units(kTopUnits + (category % kBoxesPerRow) * kBoxWidthUnits,
                               kBoxTopUnits + (category / kBoxesPerRow) * kBoxRowUnits, kBoxWidthUnits - 2,
                               kEditHeightUnits));
        if (doc)
            doc->SetCategoryButton(category, box);
    }
    // The controls have fixed places and do not follow a resize, so the view must not become
    // smaller than the form.
    setMinimumSize(sizeHint());
    built_ = true;
}

void CViewDataEntry::OnInitialUpdate() {
    // The controls must exist before the document is told that the form is ready, as it works
    // through the pointers registered here.
    BuildControls();
    host::View::OnInitialUpdate();
    if (CDBDocument* doc = GetDocument())
        doc->OnViewsReady(CDBDocument::FormView);
    // The first refresh is made by hand, because the timer's first tick comes a second later.
    RefreshButtons();
    buttonTimer_.start();
}

void CViewDataEntry::OnActivateView(bool activate, host::View* activated, host::View* deactivated) {
    host::View::OnActivateView(activate, activated, deactivated);
    CDBDocument* doc = GetDocument();
    if (!activate || !doc)
        return;
    // The first activation with a document moves the focus in any case. Later ones leave it alone
    // while a field has it, so returning to the window does not interrupt typing.
    if (firstActivation_) {
        firstActivation_ = false;
        doc->FocusFirstField(false);
    } else if (!doc->FocusedFieldWindow()) {
        doc->FocusFirstField(true);
    }
}

bool CViewDataEntry::OnCommand(int id) {
    // The picture window takes its commands first while it has the focus.
    if (picture_ && picture_->hasFocus()) {
        host::CommandState state;
        // The update call serves as the question whether the picture window knows the command;
        // other ids go on to the base view.
        if (picture_->OnUpdateCommand(id, state))
            return picture_->OnCommand(id);
    }
    return host::View::OnCommand(id);
}

bool CViewDataEntry::OnUpdateCommand(int id, host::CommandState& state) {
    if (picture_ && picture_->hasFocus() && picture_->OnUpdateCommand(id, state))
        return true;
    // Reached when the picture window lacks the focus or did not claim the id. Returning true ends
    // the search, so the base view is not asked.
    if (id == CMemoPict::kImportGraphics) {
        // Only the picture window imports.
        state.Enable(false);
        return true;
    }
    return host::View::OnUpdateCommand(id, state);
}

void CViewDataEntry::RefreshButtons() {
    // The buttons are null until BuildControls has run.
    if (webButton_)
        webButton_->setEnabled(!FieldText(GetDocument(), FieldWWW).empty());
    if (mailButton_)
        mailButton_->setEnabled(!FieldText(GetDocument(), FieldEMail).empty());
}

void CViewDataEntry::OpenWebAddress() {
    // The text is read at the click, so an edit made since the last timer tick counts. Any text
    // enables the button, but one without a usable scheme opens nothing.
    const std::string address = WebAddressToOpen(FieldText(GetDocument(), FieldWWW));
    if (!address.empty())
        OpenUrl(address.c_str(), kShowNormal);
}

void CViewDataEntry::OpenMailAddress() {
    const std::string address = MailAddressToOpen(FieldText(GetDocument(), FieldEMail));
    if (!address.empty())
        OpenUrl(address.c_str(), kShowNormal);
}
