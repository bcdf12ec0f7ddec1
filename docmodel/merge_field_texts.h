#pragma once
// What the data frames show of the current record, read through the merge
// readers: a field's text or its bracketed placeholder, the first line of
// the Notes for a barcode, and the nine texts and the ZIP code of an
// address block. "Wanting data" means printing or showing data.
#include "docmodel/address_spec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The field's merge text, or its placeholder: "[LastName]", as a barcode
// "[Barcoded LastName]". The ZipCode keeps only its digits when the
// current database's ZIP-format value is 0 (none: no current database).
std::string DataFieldText(int16_t fieldId, bool barcode, bool wantData, bool printing,
                          std::optional<int32_t> zipFormat);
// The database document keeps the ZIP-format value; it hands it over
// through this reader. Without one, every database counts as 0.
class CDBDocument;
using ZipFormatReader = int32_t (*)(CDBDocument* document);
void SetZipFormatReader(ZipFormatReader reader);
// The current database's ZIP-format value, looked up as if labels merged;
// none without a current database or while return-address labels print.
std::optional<int32_t> CurrentZipFormat();
// The Notes' first line, cut at NUL, LF or CR and at 254 characters, or
// the placeholder.
std::string NotesBarcodeText(bool barcode, bool wantData);
// The nine texts of an address block, each non-empty one with a space
// after it.
std::array<std::string, kAddressFields> AddressFieldTexts(bool wantData, bool printing);
// The ZIP with its delivery point for the POSTNET code, or the placeholder.
std::string AddressZipData(bool wantData, bool printing);
