#pragma once
// The widgets in the second column of the scene editor's rows: four small buttons (layer,
// shading, hiding, locking), each answering the left, middle and right mouse button. An
// object row acts on its object (left), on every other object (middle) or through a menu
// (right); a group row acts on the group's members through menus and on everything
// outside the group with the middle button. Every change is made in place, records nothing
// and redraws the view at once; changes beyond the row's own object also ask the object
// windows to refresh.
//
// The menus are made at the first right click: at ten thousand rows, six menus each would
// be most of the window's cost.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QWidget>

class Group;
class QAction;
class GrowString;
class QGridLayout;
class QLabel;
class QMenu;
class Shape;
class qtTarnPushButton;
struct SceneManagers;

class qtSceneEditorWidget : public QWidget {
public:
    explicit qtSceneEditorWidget(QWidget* parent);

    virtual void updateIcons();
    QSize sizeHint() const override;

    // Every pixel with alpha above 0 takes the colour's red, green and blue and keeps its
    // own alpha; transparent pixels stay as they are.
    static QImage tintImage(const QImage& image, const QColor& tint);
    // The picture of an icon file, read as button pictures are (a regular file of bounded
    // size holding a picture of bounded size); a null image otherwise, at once.
    static QImage iconPicture(const GrowString& path);

    // Made once per run, from userFolder + "Preferences/Icons/", with the tint of the first
    // row that needs them; a missing file gives an empty icon. Never freed.
    static QIcon* hiddenIcon;
    static QIcon* shownIcon;
    static QIcon* lockedIcon;
    static QIcon* unlockedIcon;
    static QIcon* wireIcon;
    static QIcon* flatIcon;
    static QIcon* smoothIcon;
    static QIcon* ghostIcon;
    static QIcon* layerIcon;
    static QIcon* hidingIcon;
    static QIcon* lockingIcon;
    static QIcon* shadingIcon;

protected:
    // Makes those of the icons that do not exist yet.
    void loadIcons(SceneManagers* managers, QIcon** const* icons, const char* const* files, int count);
};

// The row of one object.
class qtShapeEditWidget : public qtSceneEditorWidget {
    Q_OBJECT
public:
    qtShapeEditWidget(Shape* object, SceneManagers* managers, QWidget* parent);

    void updateIcons() override;

    // The treatment of the layer button's left click on every row: one of the six layer
    // types (100081, 100085, 100099, 100097, 100087, 100088). Not kept across runs.
    static int defaultLayerType;

    Shape* object;
    SceneManagers* managers;
    qtTarnPushButton* shadingButton;
    qtTarnPushButton* hidingButton;
    qtTarnPushButton* lockingButton;
    qtTarnPushButton* layerButton;
    QMenu* shadingMenu = nullptr;
    QMenu* othersShadingMenu = nullptr;
    QMenu* lockingMenu = nullptr;
    QMenu* hidingMenu = nullptr;
    QMenu* layerMenu = nullptr;
    QMenu* defaultLayerMenu = nullptr;

    // Makes the four menus with their submenus once.
    void buildMenus();

    // On every object but the row's own.
    void setOthersShading(int mode);
    void setOthersHidden(bool on);
    void setOthersLocked(bool on);
    // The mode every other object shares; flat when they differ or there is none.
    int othersCommonShading() const;
    // True also when there is no other object.
    bool othersAllHidden() const;
    bool othersAllLocked() const;
    // Applies the layer type to the others, or takes it back when they are in it.
    void toggleLayer(int type);
    bool othersInLayerState(int type) const;
    // The layer type's treatment on the row's own object (the layer button's middle click).
    void applyLayerToObject(int type);

public slots:
    void shadingButtonClicked();
    void hidingButtonClicked();
    void lockingButtonClicked();
    void layerButtonClicked();
    void shadingButtonMiddleClicked();
    void hidingButtonMiddleClicked();
    void lockingButtonMiddleClicked();
    void layerButtonMiddleClicked();
    void shadingButtonRightClicked();
    void hidingButtonRightClicked();
    void lockingButtonRightClicked();
    void layerButtonRightClicked();
    void shadingMenuTriggered(QAction* mAct);
    void hidingMenuTriggered(QAction* mAct);
    void lockingMenuTriggered(QAction* mAct);
    void layerMenuTriggered(QAction* mAct);

private:
    // The other objects, hidden and locked ones included.
    template <typename F> void forOthers(F f) const;
    void redraw(bool othersChanged);
};

// The row of one group. Every operation first drops the members and shapes that edits
// have recycled (matched by address among the scene's live elements, never read), so
// nothing here reaches through a stale member.
class qtGroupEditWidget : public qtSceneEditorWidget {
    Q_OBJECT
public:
    qtGroupEditWidget(Group* group, SceneManagers* managers, QWidget* parent);

    void updateIcons() override;

    static int defaultLayerType;

    Group* group;
    SceneManagers* managers;
    qtTarnPushButton* shadingButton;
    qtTarnPushButton* hidingButton;
    qtTarnPushButton* lockingButton;
    qtTarnPushButton* layerButton;
    QMenu* shadingMenu = nullptr;
    QMenu* lockingMenu = nullptr;
    QMenu* hidingMenu = nullptr;

    void buildMenus();

    // On the group itself.
    void setGroupShading(int mode);
    void setGroupLocked(bool on);
    void setGroupHidden(bool on);
    void applyLayerToGroup(int type);
    // On everything outside the group.
    void setOthersHidden(bool on);
    void setOthersLocked(bool on);
    void setOthersShading(int mode);
    bool othersAllHidden();
    bool othersAllLocked();
    // Object groups: the mode shared by the objects outside the shape list; -1 when they
    // differ, when there is none, and for every other type.
    int othersCommonShading();
    // Shows the group alone, or everything again when the outside is all hidden.
    void isolate();

public slots:
    void shadingButtonClicked();
    void hidingButtonClicked();
    void lockingButtonClicked();
    void layerButtonClicked();
    void shadingButtonMiddleClicked();
    void hidingButtonMiddleClicked();
    void lockingButtonMiddleClicked();
    void layerButtonMiddleClicked();
    void shadingButtonRightClicked();
    void hidingButtonRightClicked();
    void lockingButtonRightClicked();
    void layerButtonRightClicked();
    void shadingMenuTriggered(QAction* mAct);
    void hidingMenuTriggered(QAction* mAct);
    void lockingMenuTriggered(QAction* mAct);

private:
    void dropDeadMembers();
    void redraw();
    // The outside elements (object group: objects; other types: elements of the shapes'
    // lists of the member kind), after stamping the members.
    template <typename F> void forOutside(F f);
};

// One line of text at the right edge of column 1 (the shape information rows).
class qtTreeTextWidget : public qtSceneEditorWidget {
public:
    qtTreeTextWidget(const QString& text, QWidget* parent);
    void setText(const QString& text);
    QLabel* label;
};

// The id a triggered menu entry carries; -1 for any other action.
int sceneEditorEntryId(QAction* action);
