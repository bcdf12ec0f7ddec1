#pragma once
// What every harness shares: a window-less application with its data and
// profile folders in a private temporary folder, a message sink that answers
// every box without keeping it, and the input written where a reader finds it.
#include "editor/label_type.h"
#include "platform/path_record.h"

namespace host {
class RecordingUiSink;
}

#include <cstddef>
#include <cstdint>
#include <string>

namespace zendrel::fuzz {

// Sets up the application once; call from LLVMFuzzerInitialize.
void Start(int* argc, char*** argv);

// The private folder, with a trailing slash.
const std::string& Folder();

// Writes the bytes to the file at the path, replacing it.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);

// Writes the bytes to the file of that name in the private folder; returns
// its path.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);
PathRecord PathOf(const std::string& path);

// Forgets what the message sink was shown; call after each input.
void Forget();

// The message sink, for harnesses that answer a file prompt.
host::RecordingUiSink& Ui();

// A 5160 address sheet: three across, ten down, on letter paper.
CLabelType AddressSheet();

// The whole file, or nothing when it cannot be read.
std::string ReadAll(const std::string& path);

}  // namespace zendrel::fuzz
