/*
 * Exchanges one stored name with the object's current one, so the same swap serves undo and redo
 * while they alternate.
 */
#include "Managers/URrenameObject.h"

#include "Base/InnerShape.h"

URrenameObject::URrenameObject(InnerShape* renamed) : object(renamed)
{
    if (object)
        saved = object->name;
}

bool URrenameObject::commit() { return object && !(object->name == saved); }

bool URrenameObject::swap()
{
    if (!object)
        return false;
    GrowString current = object->name;
    object->name = saved;
    saved = current;
    return true;
}
