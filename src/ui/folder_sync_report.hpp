#pragma once

namespace tavrell_downloader::ui {

// Tells what the run has noted since the last call about folders whose entries could not be
// forced to stable storage after a file was published or a folder created in them. The files
// are saved either way. A file system that cannot sync folders at all gets a debug record
// and nothing more; any other failure gets a warning record and one line on the error
// stream, each folder once per run.
void report_folder_sync_failures();

}  // namespace tavrell_downloader::ui
