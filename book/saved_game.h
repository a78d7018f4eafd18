// The engine's game and its search-side position put aside while a command works on other
// positions (the book builder replaying a collection, a problem played at the console), and
// put back as they were when the command is done, so that the game in progress goes on.
#pragma once

#include <vector>

class SavedGame {
   public:
    SavedGame();
    SavedGame(const SavedGame&) = delete;
    SavedGame& operator=(const SavedGame&) = delete;
    ~SavedGame();

   private:
    std::vector<unsigned char> bytes_;
};
