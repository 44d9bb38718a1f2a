#pragma once

#include <vector>

// The command table as the application's start-up leaves it: built once before the first test
// of the program. What the table answered before that build is kept for the tests that pin it.
struct TableBeforeBuild {
    // The identifiers of the table that did not give the null record.
    std::vector<int> resolvedIDs;
    // The identifiers whose record held an identifier or a text.
    std::vector<int> filledRecords;
};

const TableBeforeBuild& TheTableBeforeBuild();
