#pragma once
// One rename of an object or a group, as the scene editor makes it in place: the record
// keeps both names and puts either back. The object or group is not owned; the history is
// linear, so whatever removed it since has been undone before this record is reached.

#include "Base/GrowString.h"
#include "Managers/UndoCommand.h"

class Group;
class InnerShape;

class URrenameItem : public UndoCommand {
public:
    // Made before the change, from the name as it is.
    explicit URrenameItem(InnerShape* object);
    explicit URrenameItem(Group* group);

    // Takes the new name; false (not kept) when it equals the old one.
    bool commit() override;
    bool undo() override;
    bool redo() override;

private:
    GrowString& name() const;

    InnerShape* object = nullptr;
    Group* group = nullptr;
    GrowString before;
    GrowString after;
};
