/*
 * Drives SnapFlow without any window: a rig feeds it corners, recognized text and hot keys through
 * its public calls, and its message box, hot-key test and send are lambdas that record what came
 * and answer from a script. The tests then look at the view the flow offers, at the recorded boxes
 * and sent keys, and at the settings file as ReadSnapSettings reads it back. The full path is
 * Confirmed, NextStep answered Yes, then Finish, Skip or Close. Start comes before all of these,
 * and the step number goes from 0 to 1 once NextStep is answered Yes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mainwnd/snap_rules.h"
#include "platform/ui/dialog.h"
#include "platform/ui/hotkey_ctrl.h"
#include "platform/ui/input_hooks.h"
#include "snapreader/snap_flow.h"
#include "testkit/temp_dir.h"

using namespace snapreader;
using platform::ui::IDNO;
using platform::ui::IDOK;
using platform::ui::IDYES;

namespace {

struct Sent { unsigned vk, modifiers; };

// The lambdas handed to the flow hold the rig's address, so a rig has to stay where it was built.
// The flow stands last because it is built from dir and works on the members above it.
struct Rig {
    testkit::TempDir dir{"snapflow"};
    std::vector<std::string> boxes;
    std::vector<int> answers;  // answered in turn; IDOK when none is left
    std::vector<Sent> sent;
    bool keyFree = true;
    // No test passes 99, so a later match with MOD_ALT proves that the flow really asked whether
    // the key is free.
    unsigned testedModifiers = 99;
    SnapFlow flow;

    // Without the file the folder stays empty and a save has nothing to write into; a client of 0
    // stands for having no main window to tell.
    explicit Rig(bool withFile = true, platform::ui::Hwnd client = 77)
        : flow((dir.path() / "snapreader.xml").string(), Seams()) {
        if (withFile)
            std::ofstream(dir.path() / "snapreader.xml") << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n</Info>\n";
        flow.Start(1920, 1080, client);
    }
    FlowSeams Seams() {
        FlowSeams s;
        s.messageBox = [this](const std::string& text, unsigned) {
            boxes.push_back(text);
            // IDOK is not a Yes, so a test that wants a question agreed to has to queue IDYES
            // before the call that asks it.
            if (answers.empty()) return IDOK;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        s.hotKeyFree = [this](unsigned, unsigned m) { testedModifiers = m; return keyFree; };
        s.send = [this](platform::ui::Hwnd to, unsigned vk, unsigned m) {
            // A send to another handle fails here even in tests that just count the sends.
            EXPECT_EQ(to, 77u);
            sent.push_back({vk, m});
        };
        return s;
    }
    SnapSettings Read() const { return ReadSnapSettings(dir.str() + "/"); }
    // Leaves the flow in step 1 with the amount region 10, 20, 210, 50 saved. The single answer is
    // used up by NextStep, so later questions get IDOK unless the test queues more.
    void ToStepTwo() {
        flow.Confirmed({10, 20}, {210, 50}, "1234.50");
        answers = {IDYES};
        flow.NextStep();
    }
};

}  // namespace

// Follows one flow through start, confirm, cancel, a refused result and step 2, since what is
// shown depends on how a state was reached and not just on the step number.
TEST(SnapFlow, VisibilityTable) {
    Rig r;
    const View start = r.flow.view();
    EXPECT_EQ(start.selectCaption, "选定区域");
    EXPECT_FALSE(start.finishShown || start.skipShown || start.captionShown || start.resultShown || start.hotKeyShown);
    EXPECT_TRUE(start.nextShown && !start.nextEnabled && start.hintShown && start.picture == 136);

    r.flow.Confirmed({1, 1}, {9, 9}, "12");
    View v = r.flow.view();
    EXPECT_EQ(v.selectCaption, "重新选择区域");
    EXPECT_TRUE(v.nextEnabled && v.captionShown && v.resultShown && v.hintShown && !v.finishShown);
    EXPECT_EQ(v.result, "12");

    r.flow.Cancelled();
    v = r.flow.view();
    // A cancel is not a return to the start: the hint that was shown at first is gone now.
    EXPECT_FALSE(v.nextEnabled || v.captionShown || v.resultShown || v.hintShown);

    r.flow.Confirmed({1, 1}, {9, 9}, "12");
    // No keeps step 0 but withdraws Next, so a new region has to be confirmed before the question
    // can come again.
    r.answers = {IDNO};
    r.flow.NextStep();
    v = r.flow.view();
    EXPECT_EQ(r.boxes.back(), "得到的金额是:12请检查是否正确");
    EXPECT_EQ(v.selectCaption, "选择区域");
    EXPECT_TRUE(v.nextShown && !v.nextEnabled && !v.hintShown);
    EXPECT_EQ(r.flow.step(), 0);

    r.ToStepTwo();
    v = r.flow.view();
    EXPECT_EQ(r.flow.step(), 1);
    EXPECT_EQ(v.selectCaption, "选定区域");
    EXPECT_TRUE(v.finishShown && !v.finishEnabled && v.finishOnNextPlace && !v.nextShown);
    // The text read in step 1 must not appear as the serial number, so the result is empty until a
    // second region is confirmed.
    EXPECT_TRUE(v.skipShown && v.skipEnabled && v.hotKeyShown && !v.resultShown && v.result.empty());
    EXPECT_EQ(v.picture, 141);

    r.flow.Confirmed({5, 300}, {400, 330}, "2026");
    v = r.flow.view();
    // In step 2 Finish and Skip exclude each other: a region enables the first and disables the
    // second, and a cancel swaps them back.
    EXPECT_TRUE(v.finishEnabled && !v.skipEnabled && v.resultShown);
    r.flow.Cancelled();
    v = r.flow.view();
    EXPECT_TRUE(!v.finishEnabled && v.skipEnabled);
}

TEST(SnapFlow, FinishWithRegionSavesBothStepsAndSendsOnce) {
    Rig r;
    r.ToStepTwo();
    // The drag runs from the bottom right to the top left; the file must still hold left 5, top
    // 300, right 400.
    r.flow.Confirmed({400, 330}, {5, 300}, "20261227000001");
    EXPECT_TRUE(r.flow.Finish(120, platform::ui::HOTKEYF_ALT));  // Alt+F9
    const SnapSettings s = r.Read();
    EXPECT_EQ(s.amount.left, 10);
    EXPECT_EQ(s.amount.bottom, 50);
    EXPECT_EQ(s.cxscreen, 1920);
    EXPECT_EQ(s.serial.left, 5);
    EXPECT_EQ(s.serial.top, 300);
    EXPECT_EQ(s.serial.right, 400);
    EXPECT_EQ(s.vk, 120);
    EXPECT_EQ(s.sk, 4);
    // The key has two notations. HOTKEYF_ALT is 4 and is what gets stored and sent, while the test
    // for a free key receives the registration's MOD_ALT, which is 1.
    EXPECT_EQ(r.testedModifiers, platform::ui::MOD_ALT);
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0].vk, 120u);
    EXPECT_EQ(r.sent[0].modifiers, 4u);
    // One save comes from NextStep for the amount, the other from Finish for the serial region and
    // the key.
    EXPECT_EQ(r.flow.saveCount(), 2);
    EXPECT_FALSE(r.flow.Close(120, 4));  // both saved: the close request is ignored
}

// Both ways of leaving out the serial number end the flow and must store the same thing: four
// zeros for the serial region, with the amount region untouched. Skip needs a Yes first, Finish
// asks nothing.
TEST(SnapFlow, SkipAndFinishWithoutRegionWriteZeros) {
    for (bool skip : {true, false}) {
        Rig r;
        r.ToStepTwo();
        if (skip) {
            r.answers = {IDYES};
            EXPECT_TRUE(r.flow.Skip(119, 0));
        } else {
            EXPECT_TRUE(r.flow.Finish(119, 0));  // step 1's corners are not the serial region
        }
        const SnapSettings s = r.Read();
        EXPECT_TRUE(s.serial.Empty()) << skip;
        EXPECT_EQ(s.serial.left + s.serial.top + s.serial.right + s.serial.bottom, 0);
        EXPECT_EQ(s.amount.right, 210);
        EXPECT_EQ(r.sent.size(), 1u);
    }
}

// A refused key must neither save nor send, and the user can try again from the same step. The
// save count stays at the 1 that came from step 1.
TEST(SnapFlow, HotKeyRefusalsKeepTheStep) {
    Rig r;
    r.ToStepTwo();
    r.answers = {IDYES};
    EXPECT_FALSE(r.flow.Skip(0, 0));
    EXPECT_EQ(r.boxes.back(), "快捷键不能设置为空,请重新设置");
    // The Yes to skipping is remembered although the empty key was refused, so it is still in
    // force at the next attempt.
    EXPECT_TRUE(r.flow.skipSerial());
    r.keyFree = false;
    EXPECT_FALSE(r.flow.Finish(120, 0));
    EXPECT_EQ(r.boxes.back(), "快捷键设置冲突,请重新设置");
    EXPECT_TRUE(r.sent.empty());
    EXPECT_EQ(r.flow.saveCount(), 1);
    // A region confirmed after the skip wins.
    r.keyFree = true;
    r.flow.Confirmed({5, 300}, {400, 330}, "1");
    EXPECT_FALSE(r.flow.skipSerial());
    EXPECT_TRUE(r.flow.Finish(120, 0));
    EXPECT_EQ(r.Read().serial.right, 400);
}

TEST(SnapFlow, WaysOutTellTheHeldKey) {
    {  // Escape in step 1: nothing saved, the held key sent back
        Rig r;
        EXPECT_TRUE(r.flow.Finish(0, 0));
        ASSERT_EQ(r.sent.size(), 1u);
        // The file has no key yet, so the held key is the default 119 and not the 0 passed to
        // Finish.
        EXPECT_EQ(r.sent[0].vk, 119u);
        EXPECT_EQ(r.flow.saveCount(), 0);
        EXPECT_EQ(r.Read().cxscreen, 0);
    }
    {  // close in step 1 answered No: once
        Rig r;
        r.answers = {IDNO};
        EXPECT_TRUE(r.flow.Close(0, 0));
        EXPECT_EQ(r.boxes.back(), "您还没有设置完成,是否继续设置");
        EXPECT_EQ(r.sent.size(), 1u);
    }
    {  // close answered Yes: stays, nothing sent
        Rig r;
        r.answers = {IDYES};
        EXPECT_FALSE(r.flow.Close(0, 0));
        EXPECT_TRUE(r.sent.empty());
    }
    {  // close in step 2 answered No: the old key, then the new one
        Rig r;
        r.ToStepTwo();
        r.answers = {IDNO};
        EXPECT_TRUE(r.flow.Close(120, platform::ui::HOTKEYF_CONTROL));
        ASSERT_EQ(r.sent.size(), 2u);
        EXPECT_EQ(r.sent[0].vk, 119u);
        EXPECT_EQ(r.sent[1].vk, 120u);
        EXPECT_EQ(r.sent[1].modifiers, 2u);
    }
    {  // no client: nothing sent anywhere
        Rig r(true, 0);
        EXPECT_TRUE(r.flow.Finish(0, 0));
        EXPECT_TRUE(r.sent.empty());
    }
}

// The first box is the question about the amount, the second reports the failed save and names the
// file. The flow goes on to step 2 all the same.
TEST(SnapFlow, SaveThatCannotBeWrittenIsShown) {
    Rig r(false);
    r.flow.Confirmed({1, 1}, {9, 9}, "12");
    r.answers = {IDYES};
    r.flow.NextStep();
    ASSERT_EQ(r.boxes.size(), 2u);
    EXPECT_NE(r.boxes[1].find("snapreader.xml"), std::string::npos);
    EXPECT_EQ(r.flow.step(), 1);
}
