/*
 * Empty bodies for the field operations: a dialog left on these defaults keeps no pointer to a
 * bound variable, and filling or clearing it changes nothing.
 */
#include "Base/TarnDialog.h"

TarnDialog::~TarnDialog() = default;

void TarnDialog::addIntField(int*, const GrowString&) {}

void TarnDialog::addFloatField(float*, const GrowString&) {}

void TarnDialog::addCommandButton(int, const GrowString&) {}

void TarnDialog::addCheckBox(bool*, const GrowString&) {}

void TarnDialog::addComboBox(int*, const GrowArray<GrowString>&, const GrowString&) {}

void TarnDialog::fillFromGroup(PrefGroup*) {}

void TarnDialog::clearFields() {}

void TarnDialog::setPrefGroup(PrefGroup*) {}
