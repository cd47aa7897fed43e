// Language files: any bytes read as a language file; the texts it names are looked up again.
#include <string>

#include "platform/trace.h"
#include "support/fuzz_support.h"
#include "uikit/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("language.xml", data, size);
  uikit::CResourceManager* texts = uikit::CResourceManager::GetInstance();
  texts->ResetLanguage();
  if (texts->LoadLanguage(platform::FromUtf8(path))) {
    for (const char16_t* id : {u"*088", u"*340", u"*900"}) {
      if (texts->HasText(id)) texts->GetText(id);
    }
  }
  return 0;
}
