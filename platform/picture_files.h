#pragma once
// Picture files: what a file holds, and reading any picture file into the
// picture data the program stores. Raster pictures of every format are
// stored as JPEG file images at quality 50 and 24 bits per pixel, vector
// pictures as enhanced-metafile bits; EPS files stay files.
#include "platform/mem_handle.h"
#include "platform/path_record.h"
#include "platform/picture_kind.h"

#include <QString>
#include <cstdint>

// Both outputs start at 0. When the imaging calls recognise the file:
// creator 'PICT' and kind 'EPSF' for the EPS formats, 'WMF ' for Windows
// metafiles, 'JPEG' for any other picture; returns 1. Otherwise by the
// extension (any case): ".WMF" 'WMF ', ".EMF" 'EMF ', ".EPS" and ".PS"
// 'EPSF' when a bounding box can be read; returns 0 in every such case.
int32_t IdentifyPictureFile(const PathRecord& path, PictureKind* creator, PictureKind* kind);
// A new handle of picture data: metafiles as enhanced-metafile bits of kind
// 'WMF ', every picture the imaging calls load as a JPEG file image of kind
// 'JPEG'; null with kind 0 when the file cannot be read that way (EPS
// files included).
MemHandle ReadPictureFile(const PathRecord& path, PictureKind* kind);
