/*
 * Lets the user choose substitutes for a document's fonts on a private copy of its font table.
 * SetDocument takes the copy, the two combos and Make Permanent work on it, and accept writes it
 * back as a whole. RefreshLists builds missing_ and ids_ side by side, so that row i of the upper
 * combo stands for the font id ids_[i].
 */
#include "dialogs/font_replace_dlg.h"

#include "dialogs/font_combo_box.h"
#include "editor/labels_doc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

CDlgFontReplace::CDlgFontReplace(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Font Replacment"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    replaced_ = new CFontComboBox(this);
    replacing_ = new CFontComboBox(this);
    replaced_->setFont(font);
    replacing_->setFont(font);
    // The combo keeps a pointer to this member, which is still empty; RefreshLists fills it.
    replaced_->SetCatalog(&missing_);
    replacing_->SetCatalog(&GlobalFontCatalog());
    makePermanent_ = new QPushButton(QStringLiteral("Make Permanent"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Replaced Fonts :"), this), 0, 0);
    grid->addWidget(replaced_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replacing Fonts :"), this), 1, 0);
    grid->addWidget(replacing_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makePermanent_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // activated comes from user choices only, not from setCurrentIndex. So showing a stored
    // substitute does not write it back through OnReplacingSelected, and RefreshLists has to call
    // OnReplacedSelected itself.
    connect(replaced_, &QComboBox::activated, this, &CDlgFontReplace::OnReplacedSelected);
    connect(replacing_, &QComboBox::activated, this, &CDlgFontReplace::OnReplacingSelected);
    connect(makePermanent_, &QPushButton::clicked, this, &CDlgFontReplace::OnMakePermanent);
    connect(ok_, &QPushButton::clicked, this, &CDlgFontReplace::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDlgFontReplace::reject);
}

void CDlgFontReplace::SetDocument(CLabelsDoc* doc) {
    doc_ = doc;
    // Must come before RefreshLists, which selects a row in this combo and needs its items.
    replacing_->Fill();
    if (doc_ && doc_->FontTable())
        copy_.CopyFrom(*doc_->FontTable());
    RefreshLists();
}

void CDlgFontReplace::RefreshLists() {
    ids_.clear();
    missing_.Clear();
    // Read before Fill clears the combo; -1, when nothing was chosen, becomes row 0.
    const int noted = std::max(0, replaced_->currentIndex());
    // The substitute map runs by ascending id.
    for (const auto& [id, entry] : copy_.Substitutes()) {
        FontDescriptor own;
        if (!copy_.GetEntry(id, &own, true))
            continue;
        // The pairing with ids_ rests on each call adding one entry at the end. An id skipped
        // above goes into neither list.
        missing_.AddFont(own.face, own.pitchAndFamily, own.emSize, uint32_t(own.typeFlags), false);
        ids_.push_back(id);
    }
    replaced_->Fill();
    const bool any = !ids_.empty();
    replaced_->setEnabled(any);
    replacing_->setEnabled(any);
    makePermanent_->setEnabled(any);
    if (!any)
        return;
    // If three fonts have become two while row 2 was chosen, min(2, 1) selects row 1.
    replaced_->setCurrentIndex(std::min(noted, int(ids_.size()) - 1));
    OnReplacedSelected();
}

void CDlgFontReplace::OnReplacedSelected() {
    const int i = replaced_->currentIndex();
    if (i < 0 || i >= int(ids_.size()))
        return;
    FontDescriptor substitute;
    // Stays -1 when the copy gives no descriptor, which leaves the lower combo blank.
    int32_t found = -1;
    if (copy_.DocFontDescriptor(ids_[size_t(i)], &substitute))
        found = GlobalFontCatalog().FindFont(substitute.face, substitute.typeFlags);
    replacing_->setCurrentIndex(found);
}

void CDlgFontReplace::OnReplacingSelected() {
    const int i = replaced_->currentIndex();
    const int j = replacing_->currentIndex();
    if (i < 0 || i >= int(ids_.size()) || j < 0)
        return;
    FontDescriptor own;
    if (!copy_.GetEntry(ids_[size_t(i)], &own, true))
        return;
    FontDescriptor chosen;
    // The chosen face is asked for in the charset of the font it replaces, and the result goes
    // into the copy only.
    if (GlobalFontCatalog().GetDescriptor(j, own.charset, chosen))
        copy_.SetSubstitute(ids_[size_t(i)], &chosen);
}

void CDlgFontReplace::OnMakePermanent() {
    const int i = replaced_->currentIndex();
    if (i < 0 || i >= int(ids_.size()))
        return;
    if (copy_.MakePermanent(ids_[size_t(i)]))
        madePermanent_ = true;
    // The substitutes may have changed, so rows and ids are rebuilt together.
    RefreshLists();
}

void CDlgFontReplace::accept() {
    // The table is written before the dialog closes, so a caller that sees it accepted finds the
    // new substitutes in place.
    if (doc_ && doc_->FontTable())
        doc_->FontTable()->CopyFrom(copy_);
    QDialog::accept();
}
