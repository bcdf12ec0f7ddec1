#pragma once
// Family names as the system's font list gives them.
#include <QString>

namespace host {

// The family of a listed name, without the " [Foundry]" the list adds
// when several foundries supply the family.
QString FamilyName(const QString& listed);

}  // namespace host
