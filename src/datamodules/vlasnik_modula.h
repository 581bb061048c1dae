#pragma once
// Who owns a data module: the application (a global instance, closed together with the
// others by the connection refresh) or its creator alone (a private instance).
enum class VlasnikModula { Aplikacija, Kreator };
