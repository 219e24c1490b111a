#pragma once
// The object chunks of the binary scene format: SHAP (a shape with its mesh, texture
// coordinates, creases, seams, symmetry, materials per face and displacement), TEXP (a UV
// layout) and INST (an instance). Each body is a run of sub-chunks framed like the file's
// own chunks. The writers renumber the object first, so element indices are list
// positions; object numbers (of masters and layout sources) and material numbers come
// from the scene writer.
#include "Base/GrowArray.h"
#include "Files/BinaryChunks.h"

class Material;
class Shape;
class ShapeInstance;
class WrittenObjects;
struct SceneReadResult;

// SHAP for a shape (kind 1), TEXP for a UV layout (kind 4), nothing for other kinds.
// Material numbers are the materials' indices (-1 for the default material).
void writeShapeChunk(ChunkWriter& out, Shape* shape, const WrittenObjects& numbers);
// INST, naming the master by its number.
void writeInstanceChunk(ChunkWriter& out, ShapeInstance* instance, const WrittenObjects& numbers);

// Reads a SHAP or TEXP body into an empty shape or an empty layout without source, then
// finishes it (edges linked, refreshed). shapesRead are the SHAP shapes read so far and
// materialsRead the file's materials, both in file order. What is left out goes to notes.
void readShapeBody(ChunkReader& body, Shape* shape, const GrowArray<Shape*>& shapesRead,
                   const GrowArray<Material*>& materialsRead, SceneReadResult& notes);
// The instance an INST body describes; null when it names no shape read.
ShapeInstance* readInstanceChunk(ChunkReader& body, const GrowArray<Shape*>& shapesRead);
