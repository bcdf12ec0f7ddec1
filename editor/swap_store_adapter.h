#pragma once
// Lets the picture code below the document model reach a document's swap
// file: installed at start-up for the whole run.
#include "platform/swap_store.h"

class CSwapStoreAdapter : public SwapStoreAccess {
public:
    int32_t AllocBlock(CSwapFile& file, int32_t count) override;
    int32_t WriteAt(CSwapFile& file, int32_t position, int32_t count, const void* buffer) override;
    int32_t ReadAt(CSwapFile& file, int32_t position, int32_t count, void* buffer) override;
    int32_t GetSize(CSwapFile& file) override;
};
