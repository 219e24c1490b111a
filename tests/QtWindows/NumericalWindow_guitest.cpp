// The numerical window in the running program on a cube: a rotation typed into Rotation X
// turns the cube and reads 0 again, a scale dragged in steps is one undo step and shows the
// sizes as it goes, the manipulator mode shows a zero position, and Undo puts things back.
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/UndoManager.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnNumericalWindow.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fields by their place in the window's list.
enum { PosX, PosY, PosZ, RotX, RotY, RotZ, ScaleX, ScaleY, ScaleZ, ScaleAll, SizeX, SizeY, SizeZ, Dist, Ang };

class NumericalWindowInProgram : public ShownFreshHomeWindowTest {
protected:
    void SetUp() override
    {
        ShownFreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        choose(108);
        ASSERT_EQ(managers->objectManager->objects.count, 1);
        cube = managers->objectManager->objects[0];
        choose(86);
        numerical = window->findChild<qnNumericalWindow*>(QStringLiteral("Numerical Editor"));
        ASSERT_NE(numerical, nullptr);
        ASSERT_TRUE(numerical->isOpen());
        ASSERT_EQ(numerical->fields().count, 15);
    }

    qnNumberField* field(int i) { return numerical->fields()[i]; }
    int undoSteps() { return managers->commandManager->editHistory->undoStack.count; }
    // The face whose normal is nearest (0, 1, 0) before any change.
    Face* topFace()
    {
        Face* best = nullptr;
        for (Face* f : cube->faces) {
            f->computeNormal();
            if (!best || f->normal.y > best->normal.y)
                best = f;
        }
        return best;
    }
    void typeInto(qnNumberField* f, const char* text)
    {
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QString::fromUtf8(text));
        QTest::keyClick(f, Qt::Key_Return);
    }
    float cubeWidth()
    {
        float lo = 1e9f, hi = -1e9f;
        for (Vertex* v : cube->vertices) {
            lo = std::fmin(lo, v->x);
            hi = std::fmax(hi, v->x);
        }
        return hi - lo;
    }

    Shape* cube = nullptr;
    qnNumericalWindow* numerical = nullptr;
};

} // namespace

TEST_F(NumericalWindowInProgram, ThirtyTypedIntoRotationXTurnsTheTopFaceAndOneUndoRestoresIt)
{
    Face* top = topFace();
    ASSERT_NEAR(top->normal.y, 1.0f, 1e-5f);
    const int before = undoSteps();
    typeInto(field(RotX), "30");
    top->computeNormal();
    EXPECT_NEAR(top->normal.y, std::cos(30.0 * M_PI / 180.0), 1e-4);
    EXPECT_NEAR(std::fabs(top->normal.z), 0.5f, 1e-4f);
    EXPECT_NEAR(top->normal.x, 0.0f, 1e-5f);
    EXPECT_EQ(undoSteps(), before + 1);
    // After Return the rotation reads 0 again: rotations are relative.
    EXPECT_EQ(field(RotX)->currentValue(), 0.0);

    choose(68);
    top->computeNormal();
    EXPECT_NEAR(top->normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(NumericalWindowInProgram, ScaleAllDraggedInStepsIsOneUndoStepAndShowsTheSizes)
{
    const float width = cubeWidth();
    EXPECT_NEAR(field(SizeX)->currentValue(), width, 1e-4);
    const int before = undoSteps();
    // Each change re-applies the total from where the edit began.
    field(ScaleAll)->setValue(1.5);
    field(ScaleAll)->setValue(2.0);
    EXPECT_NEAR(cubeWidth(), 2.0f * width, 1e-4f);
    EXPECT_NEAR(field(SizeX)->currentValue(), 2.0 * width, 1e-3);
    EXPECT_NEAR(field(SizeZ)->currentValue(), 2.0 * width, 1e-3);
    EXPECT_EQ(undoSteps(), before + 1);
    emit field(ScaleAll)->focusLeft();
    EXPECT_EQ(field(ScaleAll)->currentValue(), 1.0);

    choose(68);
    EXPECT_NEAR(cubeWidth(), width, 1e-5f);
}

TEST_F(NumericalWindowInProgram, ManipulatorModeShowsAZeroPositionAndMovesAlongTheFrame)
{
    ASSERT_NE(numerical->coordinates(), nullptr);
    numerical->coordinates()->setCurrentIndex(1);
    emit numerical->coordinates()->activated(1);
    for (int i : {PosX, PosY, PosZ})
        EXPECT_EQ(field(i)->currentValue(), 0.0) << i;
    float x0 = 1e9f;
    for (Vertex* v : cube->vertices)
        x0 = std::fmin(x0, v->x);
    typeInto(field(PosX), "1");
    float x1 = 1e9f;
    for (Vertex* v : cube->vertices)
        x1 = std::fmin(x1, v->x);
    EXPECT_NEAR(x1 - x0, 1.0f, 1e-4f);
    EXPECT_EQ(field(PosX)->currentValue(), 0.0);

    // Rotation fields left at 0 turn nothing.
    numerical->rotationValueChanged();
    EXPECT_NEAR(topFace()->normal.y, 1.0f, 1e-5f);
}

TEST_F(NumericalWindowInProgram, ARefreshAppliesNothingEvenWhenAHandlerRunsDuringIt)
{
    const float width = cubeWidth();
    const float top = topFace()->normal.y;
    const int before = undoSteps();
    // A stray handler that answers the refresh's own writes of a field's text with every
    // kind of edit: the window takes none of them while it refreshes.
    field(SizeX)->setText(QStringLiteral("7"));
    int calls = 0;
    const QMetaObject::Connection stray = QObject::connect(field(SizeX), &QLineEdit::textChanged, [&] {
        calls++;
        numerical->sizeValueXChanged();
        numerical->allScaleValueChanged();
        numerical->rotationValueChanged();
        numerical->positionValueChanged();
        numerical->distanceValueChanged();
    });
    numerical->refresh();
    QObject::disconnect(stray);
    EXPECT_GE(calls, 1);
    EXPECT_NEAR(field(SizeX)->currentValue(), width, 1e-4);
    EXPECT_NEAR(cubeWidth(), width, 1e-6f);
    EXPECT_NEAR(topFace()->normal.y, top, 1e-6f);
    EXPECT_EQ(undoSteps(), before);
}
