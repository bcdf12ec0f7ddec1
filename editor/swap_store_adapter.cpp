/*
 * Each call goes straight to the swap file passed in, with its arguments and result unchanged; the
 * adapter holds no state, so one instance serves several files.
 */
#include "editor/swap_store_adapter.h"

#include "docmodel/swap_file.h"

int32_t CSwapStoreAdapter::AllocBlock(CSwapFile& file, int32_t count) { return file.AllocBlock(count); }

int32_t CSwapStoreAdapter::WriteAt(CSwapFile& file, int32_t position, int32_t count, const void* buffer) {
    return file.WriteAt(position, count, buffer);
}

int32_t CSwapStoreAdapter::ReadAt(CSwapFile& file, int32_t position, int32_t count, void* buffer) {
    return file.ReadAt(position, count, buffer);
}

int32_t CSwapStoreAdapter::GetSize(CSwapFile& file) { return file.GetSize(); }
