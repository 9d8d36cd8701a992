/*
 * Gathers a folder's file names through FileSearch, giving pending user input a turn after each
 * name so the window keeps answering during long listings.
 */
#include "install/listing.h"

#include "platform/directory_search.h"
#include "platform/runtime.h"

int32_t ListFilesInto(Text& directory, const Text& pattern, FileNameList& list, bool withPath)
{
    // An empty text becomes a lone "\".
    if (directory.empty() || directory.back() != '\\') directory = directory + "\\";
    const Text searchPath = directory + pattern;
    for (FileSearch search(searchPath); search.HasEntry(); search.Next()) {
        list.push_back(withPath ? directory + search.Name() : search.Name());
        PumpEventsIfInput();
    }
    return static_cast<int32_t>(list.size());
}

void PumpEventsIfInput()
{
    if (InputPending()) ProcessEvents();
}
