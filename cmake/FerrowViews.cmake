# The views: the design library and Ferrow's own windows, on Qt Widgets.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg DBus)

file(GLOB_RECURSE FERROW_VIEWS_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/PalemDesign/*.cpp ${PROJECT_SOURCE_DIR}/Sources/Views/*.cpp)
add_library(FerrowViews STATIC ${FERROW_VIEWS_SOURCES})
set_target_properties(FerrowViews PROPERTIES AUTOMOC ON)
target_include_directories(FerrowViews PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(FerrowViews PUBLIC FerrowCore Qt6::Widgets Qt6::Gui Qt6::Svg Qt6::DBus)
# The glow overlay asks Qt's X connection whether a compositing manager runs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FERROW_VIEWS_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(FerrowViews PRIVATE PkgConfig::FERROW_VIEWS_XCB)
# The switcher panel hands its keys to the session in the platform's key codes.
target_link_libraries(FerrowViews PRIVATE FerrowX11)

# The display faces and the symbol font travel inside the program, under the names the design
# library looks them up by, so that no installed file can be missing at run time.
set(FERROW_FONT_DIR /usr/share/fonts/opentype/inter)
set(FERROW_SYMBOL_FONT
  /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
set(FERROW_RESOURCE_ROOT ${CMAKE_CURRENT_BINARY_DIR}/PalemDesignResources)
set(FERROW_BUNDLE PalemDesign_PalemDesign.bundle)
set(FERROW_BUNDLE_FILES "")
foreach(weight Regular Medium Bold Black)
  configure_file(${FERROW_FONT_DIR}/InterDisplay-${weight}.otf
    ${FERROW_RESOURCE_ROOT}/${FERROW_BUNDLE}/Satoshi-${weight}.otf COPYONLY)
  list(APPEND FERROW_BUNDLE_FILES ${FERROW_RESOURCE_ROOT}/${FERROW_BUNDLE}/Satoshi-${weight}.otf)
endforeach()
configure_file(${FERROW_SYMBOL_FONT}
  ${FERROW_RESOURCE_ROOT}/${FERROW_BUNDLE}/MaterialIcons-Regular.ttf COPYONLY)
list(APPEND FERROW_BUNDLE_FILES ${FERROW_RESOURCE_ROOT}/${FERROW_BUNDLE}/MaterialIcons-Regular.ttf)
qt_add_resources(FerrowViews PalemDesignFonts PREFIX / BASE ${FERROW_RESOURCE_ROOT}
  FILES ${FERROW_BUNDLE_FILES})
