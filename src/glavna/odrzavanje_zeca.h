#pragma once
// The broker's maintenance requests ("update", "uploadFiles", "uploadDb") carried out
// by the maintenance executor: registered as the request handler's factory before the
// broker client starts.
void PostaviOdrzavanjeZeca();
