#pragma once
// Bytes of the binary scene format for tests: a scene written to memory and read back,
// chunks split out of a file, and small chunks built by hand.
#include "Files/SceneAdditions.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct DispatchScene;

struct RawChunk {
    std::string tag;
    std::string body;
    size_t offset = 0; // of the tag, within the bytes split
};

// The chunks of bytes in order; stops at the first one that does not fit.
std::vector<RawChunk> splitChunks(const std::string& bytes);
// The nth chunk with the tag; null when there is none.
const RawChunk* findChunk(const std::vector<RawChunk>& chunks, const char* tag, int nth = 0);
uint32_t u32At(const std::string& bytes, size_t at);
float f32At(const std::string& bytes, size_t at);

// The scene as the binary writer writes it (paths relative to folder).
std::string binarySceneBytes(DispatchScene& scene, bool selectedOnly = false, const std::string& folder = "/tmp/");
// Reads bytes (paths looked for in folder), committing unless the read failed.
SceneReadResult loadBinary(DispatchScene& scene, const std::string& bytes, const std::string& folder = "/tmp/");

// Hand-made pieces: a chunk, little-endian values, a counted string.
std::string chunk(const char* tag, const std::string& body);
std::string u32s(std::initializer_list<uint32_t> values);
std::string f32s(std::initializer_list<float> values);
std::string countedString(const std::string& text);
// HEAD with the version.
std::string headChunk(uint32_t version = 1);
// A SHAP of the triangle (0,0,0), (1,0,0), (0,1,0) with the sub-chunks given after its
// vertices and face.
std::string triangleChunk(const std::string& extra = "", const char* name = "Tri");
