/*
 * Builds the application module's image lists by drawing each picture in code at its list's size,
 * in the index order the header lists, and records the first module created as the one dmApp
 * returns until that module is destroyed.
 */
#include "widgets/app_module.h"

#include "picture_art.h"

namespace {

// Null until the first TdmApp is constructed; later instances never replace it.
TdmApp* TheModule = nullptr;

void Fill(TImageList& List, std::initializer_list<TArt> Pictures) {
    for (const TArt art : Pictures) {
        List.Add(DrawArt(art, List.Width(), List.Height()));
    }
}

}  // namespace

TdmApp::TdmApp() {
    Fill(ilTaskGroups, {TArt::Organize, TArt::File});
    Fill(ilTaskItems, {TArt::CutBest, TArt::CutWorst, TArt::Clear, TArt::Calculate, TArt::Location,
                       TArt::Map, TArt::SaveText, TArt::Print, TArt::Clock, TArt::Countries,
                       TArt::FishHunt, TArt::General, TArt::CountryClock, TArt::CutOutdated});
    Fill(ilTabs,
         {TArt::Peaks, TArt::Location, TArt::General, TArt::Countries, TArt::Help, TArt::Monitor});
    Fill(ilLayers, {TArt::Folder, TArt::Layer});
    Fill(ilCheckTree, {TArt::Folder, TArt::Location});
    Fill(ilNav, {TArt::NavFirst, TArt::NavPrior, TArt::NavNext, TArt::NavLast, TArt::NavInsert,
                 TArt::NavDelete, TArt::NavEdit, TArt::NavPost, TArt::NavCancel, TArt::NavRefresh});
    if (TheModule == nullptr) {
        TheModule = this;
    }
}

TdmApp::~TdmApp() {
    // Only the registered module clears the pointer, so destroying a second instance leaves the
    // first one reachable through dmApp.
    if (TheModule == this) {
        TheModule = nullptr;
    }
}

TdmApp* dmApp() {
    return TheModule;
}
