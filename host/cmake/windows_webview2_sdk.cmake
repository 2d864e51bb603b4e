# Where the WebView2 SDK is: the version pinned in webview2-sdk/restore.csproj, restored by
# scripts/deps.sh into build/nuget at the repository's root. Included by the Linux build (which
# hands the folder to the Windows build) and by the Windows build itself.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/webview2-sdk/restore.csproj" orvane_webview2_reference
  REGEX "Include=\"Microsoft.Web.WebView2\"")
string(REGEX MATCH "Version=\"([0-9.]+)\"" orvane_webview2_match "${orvane_webview2_reference}")
set(ORVANE_WEBVIEW2_VERSION "${CMAKE_MATCH_1}")
if(NOT ORVANE_WEBVIEW2_VERSION)
  message(FATAL_ERROR "no Microsoft.Web.WebView2 version in ${CMAKE_CURRENT_LIST_DIR}/webview2-sdk/restore.csproj")
endif()
get_filename_component(orvane_repository "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(ORVANE_WEBVIEW2_SDK
  "${orvane_repository}/build/nuget/microsoft.web.webview2/${ORVANE_WEBVIEW2_VERSION}"
  CACHE PATH "The restored Microsoft.Web.WebView2 NuGet package (its folder with build/native)")
