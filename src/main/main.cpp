// The process entry of tvx-invoice-downloader.
//
// The program runs on this one thread from start to end, as a blocking equivalent of a
// single-threaded event loop: each terminal prompt blocks while it waits for keys, and each
// portal request is waited for before the next one starts. There is therefore no runtime to
// build and nothing that can fail before the program's own start-up; the only other thread
// is the progress display's spinner.
#include "ui/startup.hpp"

int main() { return tavrell_downloader::ui::run_program(tavrell_downloader::vendor::VendorClient::create); }
