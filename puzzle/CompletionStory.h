#pragma once
// The story that ends a finished picture: one line for pictures 1 to 7, three
// for picture 8, over the background the map shows next. It ends by saving
// the puzzle (which moves on to the next picture) and opening a new map.
class PuzzleLayer;
class StoryLayer;

namespace CompletionStory {

// Background wait and picture of picture n's story.
float waitOf(int picture);
const char* backgroundOf(int picture);

// The skip button's handler: every released tap leaves.
void attachSkip(StoryLayer* story, PuzzleLayer* screen);
// The script of picture n (1..8): cover, background, first line; continue's handler.
void start(StoryLayer* story, int picture, PuzzleLayer* screen);
// Closes the cover, saves the screen (if it is still there) and opens a new map.
// Only the first leave of a story acts.
void leave(PuzzleLayer* screen);

} // namespace CompletionStory
