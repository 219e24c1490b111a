#include "Managers/UndoManager.h"

#include "Managers/URcombinedCommands.h"
#include "Managers/UndoCommand.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A record that logs "commit a", "undo a", "redo a" and "delete a", and can be told to
// answer false to any of the three.
class RecordingRecord : public UndoCommand {
public:
    std::string name;
    Log* log;
    bool commitAnswer = true, undoAnswer = true, redoAnswer = true;

    RecordingRecord(std::string n, Log* l) : name(std::move(n)), log(l) {}
    bool commit() override { return note("commit", commitAnswer); }
    bool undo() override { return note("undo", undoAnswer); }
    bool redo() override { return note("redo", redoAnswer); }
    ~RecordingRecord() override { log->push_back("delete " + name); }

private:
    bool note(const char* what, bool answer)
    {
        log->push_back(std::string(what) + " " + name);
        return answer;
    }
};

std::string describe(UndoCommand* record);

std::string describeStack(const GrowArray<UndoCommand*>& stack)
{
    std::string out;
    for (UndoCommand* record : stack)
        out += (out.empty() ? "" : " ") + describe(record);
    return out;
}

// A record by its name, a group as its members in brackets.
std::string describe(UndoCommand* record)
{
    if (auto* group = dynamic_cast<URcombinedCommands*>(record))
        return "[" + describeStack(group->commands) + "]";
    if (auto* recorded = dynamic_cast<RecordingRecord*>(record))
        return recorded->name;
    return "?";
}

// One history case, a script of space-separated steps run on a fresh manager:
//   +a      add record a; "+a/c", "/u", "/r": it answers false to commit, undo, redo
//   U R     undo, redo          ( )   beginGroup, endGroup
//   S       clearModified       C     clear
//   L3      maxUndoLevel = 3 (set back to 10 after the case)
//   =N      expect modificationCount N (and isModified exactly when N is not 0)
//   <N >N   expect N records on the undo / redo stack; dN expect group depth N
// then the stacks at the end (records by name, groups in brackets) and, when given, the
// whole log before the manager is destroyed.
struct HistoryCase {
    const char* title;
    const char* script;
    const char* undoStack;
    const char* redoStack;
    int count;
    std::vector<std::string> log;
};

class UndoHistory : public ::testing::TestWithParam<HistoryCase> {
protected:
    void TearDown() override { UndoManager::maxUndoLevel = 10; }
};

void runStep(const std::string& step, UndoManager& history, Log& log, std::vector<std::string>& made)
{
    SCOPED_TRACE("step " + step);
    const char op = step[0];
    const std::string arg = step.substr(1);
    switch (op) {
    case '+': {
        std::string name = arg.substr(0, arg.find('/'));
        std::string answers = arg.find('/') == std::string::npos ? "" : arg.substr(arg.find('/') + 1);
        auto* record = new RecordingRecord(name, &log);
        record->commitAnswer = answers.find('c') == std::string::npos;
        record->undoAnswer = answers.find('u') == std::string::npos;
        record->redoAnswer = answers.find('r') == std::string::npos;
        made.push_back(name);
        history.add(record);
        break;
    }
    case 'U': history.undo(); break;
    case 'R': history.redo(); break;
    case '(': history.beginGroup(); break;
    case ')': history.endGroup(); break;
    case 'S': history.clearModified(); break;
    case 'C': history.clear(); break;
    case 'L': UndoManager::maxUndoLevel = std::stoi(arg); break;
    case '=':
        EXPECT_EQ(history.modificationCount, std::stoi(arg));
        EXPECT_EQ(history.isModified(), std::stoi(arg) != 0);
        break;
    case '<': EXPECT_EQ(history.undoStack.count, std::stoi(arg)); break;
    case '>': EXPECT_EQ(history.redoStack.count, std::stoi(arg)); break;
    case 'd': EXPECT_EQ(history.groupDepth, std::stoi(arg)); break;
    default: FAIL() << "unknown step";
    }
}

TEST_P(UndoHistory, Script)
{
    const HistoryCase& c = GetParam();
    Log log;
    std::vector<std::string> made;
    {
        UndoManager history;
        std::istringstream steps(c.script);
        std::string step;
        while (steps >> step)
            runStep(step, history, log, made);
        EXPECT_EQ(describeStack(history.undoStack), c.undoStack);
        EXPECT_EQ(describeStack(history.redoStack), c.redoStack);
        EXPECT_EQ(history.modificationCount, c.count);
        if (!c.log.empty()) {
            EXPECT_EQ(log, c.log);
        }
    }
    // Every record is deleted exactly once, and nothing reaches a record after that.
    std::map<std::string, int> deletes;
    for (const std::string& entry : log) {
        std::string name = entry.substr(entry.find(' ') + 1);
        EXPECT_EQ(deletes[name], 0) << "'" << entry << "' after the record was deleted";
        if (entry.rfind("delete ", 0) == 0)
            deletes[name]++;
    }
    for (const std::string& name : made)
        EXPECT_EQ(deletes[name], 1) << "record " << name;
}

const HistoryCase historyCases[] = {
    {"ElevenRecordsDropTheFirst", "+a +b +c +d +e +f +g +h +i +j =10 <10 +k <10", "b c d e f g h i j k", "", 11,
     {"commit a", "commit b", "commit c", "commit d", "commit e", "commit f", "commit g", "commit h", "commit i",
      "commit j", "commit k", "delete a"}},
    {"LoweredLimitReplacesOnlyTheOldest", "+a +b +c +d +e +f +g +h +i +j L3 +k <10 +l <10", "c d e f g h i j k l",
     "", 12, {}},
    {"EditUndoRedo", "+a =1 U =0 >1 R =1 <1 >0 U =0", "", "a", 0,
     {"commit a", "undo a", "redo a", "undo a"}},
    {"SavedStateAmongDiscardedRedo", "+a S =0 U =-1 +b =3 U =2 R =3", "b", "", 3,
     {"commit a", "undo a", "commit b", "delete a", "undo b", "redo b"}},
    {"ClosingGroupDiscardsTheSavedState", "+a S U =-1 ( +b ) =3", "[b]", "", 3, {}},
    {"SaveEditUndo", "S +a =1 U =0", "", "a", 0, {}},
    {"NestedGroupsCloseAtTheOutermost", "+x U >1 ( d1 ( d2 +a +b ) d1 <0 >1 =0 ) d0 <1 >0 =1", "[a b]", "", 1,
     {"commit x", "undo x", "commit a", "commit b", "delete x"}},
    {"GroupUndoesInReverseAndRedoesInOrder", "( +a +b +c ) U R", "[a b c]", "", 1,
     {"commit a", "commit b", "commit c", "undo c", "undo b", "undo a", "redo a", "redo b", "redo c"}},
    {"EmptyGroupIsOneStep", "( ) =1 <1 U =0", "", "[]", 0, {}},
    {"EndGroupWithoutGroupOnlyDiscardsRedo", "+a +b U ) d0 <1 >0 =1 ) d0", "a", "", 1,
     {"commit a", "commit b", "undo b", "delete b"}},
    {"ClearKeepsTheCount", "+a +b +c U C =2 <0 >0", "", "", 2,
     {"commit a", "commit b", "commit c", "undo c", "delete a", "delete b", "delete c"}},
    {"RefusedCommitKeepsNothingButStillDiscardsRedo", "+x U =0 +a/c =0 <0 >0", "", "", 0,
     {"commit x", "undo x", "commit a", "delete x", "delete a"}},
    // A new record compares the scene with its snapshot before the undone steps are
    // deleted: deleting one may change the scene (an undone creation takes its object's
    // layouts with it), which is no part of the new step.
    {"NewRecordCommitsBeforeTheUndoneStepsAreDeleted", "+a +b U U +c", "c", "", 1,
     {"commit a", "commit b", "undo b", "undo a", "commit c", "delete b", "delete a"}},
    {"RefusedCommitInsideAGroupStaysInTheGroup", "( +a/c ) =1", "[a]", "", 1, {}},
    {"RefusedUndoDeletesTheRecordButCountsTheStep", "+a +b/u U =1 <1 >0", "a", "", 1,
     {"commit a", "commit b", "undo b", "delete b"}},
    {"RefusedRedoDeletesTheRecordButCountsTheStep", "+a/r U =0 R =1 <0 >0", "", "", 1,
     {"commit a", "undo a", "redo a", "delete a"}},
    {"EmptyStacksDoNothing", "U R =0 +a R =1 U U =0", "", "a", 0, {}},
    {"GroupMemberAnsweringFalseStays", "( +a/ur +b ) U R", "[a b]", "", 1,
     {"commit a", "commit b", "undo b", "undo a", "redo a", "redo b"}},
    {"LimitOneKeepsTheNewest", "L1 +a +b +c", "c", "", 3, {}},
    {"LimitZeroActsAsOne", "L0 +a +b +c", "c", "", 3, {}},
    {"NegativeLimitActsAsOne", "L-5 +a +b +c U R", "c", "", 3, {}},
    {"RedoIntoAFullStackDropsTheOldest", "L2 +a +b +c U L1 R <1", "c", "", 3,
     {"commit a", "commit b", "commit c", "delete a", "undo c", "redo c", "delete b"}},
    {"GroupsCountAsOneRecordAgainstTheLimit", "L2 ( +a +b ) ( +c ) ( +d +e )", "[c] [d e]", "", 3, {}},
    {"DestructionDeletesStacksAndAnOpenGroup", "+a +b U ( +c", "a", "b", 1,
     {"commit a", "commit b", "undo b", "commit c"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UndoHistory, ::testing::ValuesIn(historyCases),
                         [](const ::testing::TestParamInfo<HistoryCase>& info) { return info.param.title; });

TEST(UndoHistory, DestructionDeletesUndoStackOldestFirstThenRedoThenTheOpenGroup)
{
    Log log;
    {
        UndoManager history;
        history.add(new RecordingRecord("a", &log));
        history.add(new RecordingRecord("b", &log));
        history.add(new RecordingRecord("c", &log));
        history.undo();
        history.beginGroup();
        history.add(new RecordingRecord("d", &log));
        log.clear();
    }
    EXPECT_EQ(log, (Log{"delete a", "delete b", "delete c", "delete d"}));
}

} // namespace
