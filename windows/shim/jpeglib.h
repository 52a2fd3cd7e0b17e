// libjpeg's Windows configuration declares "boolean" as unsigned char only when rpcndr.h has not
// been read, because that header declares the same name at global scope. JUCE includes the
// Windows headers first and then libjpeg inside a namespace of its own, where it expects to find
// "boolean" too; declaring it there with the same type keeps the library's ABI.
#ifndef VELKOR_JPEGLIB_SHIM_H
#define VELKOR_JPEGLIB_SHIM_H

#if defined(__RPCNDR_H__)
typedef unsigned char boolean;
#endif

#include_next <jpeglib.h>

#endif
