// The process entry of tvx-invoice-downloader.
//
// The program's own flow runs on this one thread from start to end, as a blocking
// equivalent of a single-threaded event loop: each terminal prompt blocks while it waits for
// keys, and each portal request is waited for before the next one starts. There is therefore
// no runtime to build and nothing that can fail before the program's own start-up. Helper
// threads do side jobs and never run the flow: the progress display's spinner, the
// background sync that forces finished invoice files to disk during a download, and the
// timer that cuts a Secret Service call short at its deadline.
#include "ui/startup.hpp"

int main(int argc, char** argv) {
  return tavrell_downloader::ui::run_program(tavrell_downloader::vendor::VendorClient::create, argc, argv);
}
