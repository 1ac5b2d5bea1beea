// Writes the game-service fuzz target's seed corpus: stores as the service
// writes them (a board with dated scores, achievements, two saved games) and
// damaged ones (values of the wrong kinds, nulls, a text that is no JSON).
#include "FuzzSeeds.h"

#include <string>

int main(int argc, char** argv) {
    int status = 0;
    const std::string dir = fuzz::SeedFolder(argc, argv, "gamecenter", &status);
    if (dir.empty()) return status;
    const std::string zero(1, '\0');
    const std::string boards =
        R"({"board":[{"score":5,"context":1,"date":0},{"score":900,"context":2,"date":4102444800}],"other":[]})";
    const std::string achievements =
        R"({"first":{"percentComplete":100.0,"showsCompletionBanner":true,"date":1700000000},"second":{}})";
    const std::string saveA = R"({"name":"a","deviceName":"host","modificationDate":1700000000,"data":"payload"})";
    const std::string saveB = R"({"name":"b","data":"other"})";
    bool ok = fuzz::WriteSeed(dir, "whole", boards + zero + achievements + zero + saveA + zero + saveB);
    ok = fuzz::WriteSeed(dir, "kinds",
                         R"({"board":{"score":"x"}})" + zero + R"({"first":[1,2],"second":null})" + zero +
                             R"({"name":"a","data":"d","deviceName":null,"modificationDate":"soon"})" + zero +
                             R"({"name":7,"data":"d"})") && ok;
    ok = fuzz::WriteSeed(dir, "damaged", "{\"board\": [" + zero + "[]" + zero + "not json" + zero + "") && ok;
    ok = fuzz::WriteSeed(dir, "boards-only", boards) && ok;
    return ok ? 0 : 1;
}
