/*
 * Gives empty bodies to eight family installers, so calling one leaves its table unchanged, and
 * defines the destructor of ElementObject out of line.
 */
#include "host_v7.h"
namespace halvex::v7 {
void InstallShadingFunctions(FamilyTable&) {}
void InstallBaseListFunctions(FamilyTable&) {}
void InstallTagFunctions(FamilyTable&) {}
void InstallObjectFunctions(FamilyTable&) {}
void InstallDocumentFunctions(FamilyTable&) {}
void InstallThreadFunctions(FamilyTable&) {}
void InstallMaterialFunctions(FamilyTable&) {}
void InstallTextureTagFunctions(FamilyTable&) {}
ElementObject::~ElementObject() {}
}
