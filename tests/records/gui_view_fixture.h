// Fixture of the record view's GUI tests: a ViewRig per test, with helpers
// that read the list in UTF-8 and build the simulator's store.
#pragma once

#include "view_rig.h"

#include "ui/reportlist/grid_list_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Code page 936 bytes of a UTF-8 literal.
std::string Cp(const char* utf8);

unlocker_sim::LockRecord SimRecord(const std::string& barcode, const std::string& state,
                                   const std::string& auth, const std::string& method = "1",
                                   const std::string& collectedAt = "2024-05-06 09:24:00");
unlocker_sim::Group SimGroup(int number, std::vector<unlocker_sim::LockRecord> records);

// 16-byte barcodes "B1xxxxxxxxxxxxxx", "B2...", and a 32-byte code.
std::string Barcode(int n);
std::string AuthCode(int n);

class RecordViewTest : public ::testing::Test {
protected:
    void TearDown() override { m_rig.Stop(); }

    // Starts the rig; with `refresh` the view reads from the unlocker and the
    // prompts and commands seen so far are forgotten.
    void Start(std::vector<unlocker_sim::Group> groups, bool refresh = true, bool connect = true);
    void Forget(); // prompts and the simulator's received commands

    CVaultixView* View() const { return m_rig.View(); }
    CGridListCtrl* List() const { return m_rig.View()->GetRecordList(); }
    int Rows() const { return List()->GetRowCount(RS_ALL); }
    std::string Cell(int row, int col) const;
    std::vector<std::string> Column(int col) const;
    ColorRef RowColour(int row) const;
    std::vector<ColorRef> RowColours() const;
    std::vector<std::string> PromptTexts();
    // The texts of the messages (OK only), without the questions.
    std::vector<std::string> Messages();
    // Writes the list as the button does, answering its question Yes.
    void WriteAnsweringYes();
    std::vector<std::string> Commands();
    // The commands that change the unlocker: all but the reads (a deletion
    // reads what it deletes into the history first).
    std::vector<std::string> ChangingCommands();
    // An in-place edit through the list, as the operator's Enter commits it.
    void Edit(int row, int col, const char* utf8);
    void Select(int row);

    ViewRig m_rig;
};
