# Precompiled headers: the outside headers (Qt, the standard library, nlohmann, GoogleTest) that
# most files of the application and its tests include, parsed once per target instead of once
# per file. Never a header of this project: changing one would recompile every file.
option(ZENPLOT_PCH "Precompile the most used outside headers" ON)

set(ZENPLOT_PCH_APP
  <algorithm> <chrono> <cmath> <functional> <map> <memory> <optional> <set> <string> <vector>
  <nlohmann/json.hpp>
  <QAbstractButton> <QApplication> <QColor> <QCoreApplication> <QDate> <QDateTime> <QEvent> <QFile>
  <QFont> <QFrame> <QFuture> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QMouseEvent> <QObject>
  <QPainter> <QPainterPath> <QPointer> <QProgressBar> <QPushButton> <QRegularExpression> <QScrollArea>
  <QString> <QStringList> <QTimer> <QUrl> <QVBoxLayout> <QWidget>)
set(ZENPLOT_PCH_APP_TESTS ${ZENPLOT_PCH_APP} <gtest/gtest.h> <QTest> <QImage> <QScrollBar> <QDir>
  <QPromise> <QCheckBox>)
# Every test program: GoogleTest and what the module headers under test bring with them.
set(ZENPLOT_PCH_TESTS <algorithm> <functional> <map> <memory> <optional> <set> <string> <vector>
  <nlohmann/json.hpp> <gtest/gtest.h> <QDateTime> <QObject> <QString> <QStringList>)

# zenplot_precompile(target HEADERS...)
function(zenplot_precompile target)
  if(ZENPLOT_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
