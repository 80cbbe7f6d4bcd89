<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BookmarksDialog</name>
    <message>
        <source>Bookmarks</source>
        <translation>Marcadores</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Bookmarks&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Marcadores&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Remove Selected Bookmark</source>
        <translation>Quitar el marcador elegido</translation>
    </message>
    <message>
        <source>No bookmarks yet.</source>
        <translation>Todavía no hay marcadores.</translation>
    </message>
    <message>
        <source>Nearest first; Enter goes to the verse</source>
        <translation>Los más cercanos primero; Intro lleva al versículo</translation>
    </message>
    <message>
        <source>No bookmarks with this label.</source>
        <translation>Ningún marcador tiene esta etiqueta.</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etiqueta</translation>
    </message>
    <message>
        <source>Show bookmarks with label</source>
        <translation>Mostrar marcadores con la etiqueta</translation>
    </message>
    <message>
        <source>Only the bookmarks that carry the chosen label</source>
        <translation>Solo los marcadores que llevan la etiqueta elegida</translation>
    </message>
    <message>
        <source>Labels of Bookmark</source>
        <translation>Etiquetas del marcador</translation>
    </message>
    <message>
        <source>Set or clear labels on the selected bookmark</source>
        <translation>Pone o quita etiquetas del marcador seleccionado</translation>
    </message>
    <message>
        <source>Label name</source>
        <translation>Nombre de la etiqueta</translation>
    </message>
    <message>
        <source>Name for a new label, or the new name of the chosen label</source>
        <translation>Nombre de una etiqueta nueva, o el nuevo nombre de la etiqueta elegida</translation>
    </message>
    <message>
        <source>Add Label</source>
        <translation>Añadir etiqueta</translation>
    </message>
    <message>
        <source>Rename Label</source>
        <translation>Renombrar etiqueta</translation>
    </message>
    <message>
        <source>Give the chosen label the typed name</source>
        <translation>Da a la etiqueta elegida el nombre escrito</translation>
    </message>
    <message>
        <source>Remove Label</source>
        <translation>Quitar etiqueta</translation>
    </message>
    <message>
        <source>Remove the chosen label from every bookmark</source>
        <translation>Quita la etiqueta elegida de todos los marcadores</translation>
    </message>
    <message>
        <source>All bookmarks</source>
        <translation>Todos los marcadores</translation>
    </message>
    <message>
        <source>Labels: %1</source>
        <translation>Etiquetas: %1</translation>
    </message>
    <message>
        <source>Label &quot;%1&quot; added.</source>
        <translation>Etiqueta «%1» añadida.</translation>
    </message>
    <message>
        <source>Remove the label &quot;%1&quot;? Its bookmarks stay.</source>
        <translation>¿Quitar la etiqueta «%1»? Sus marcadores se quedan.</translation>
    </message>
    <message>
        <source>Select a bookmark first</source>
        <translation>Seleccione primero un marcador</translation>
    </message>
    <message>
        <source>No labels yet: type a name and add one</source>
        <translation>Aún no hay etiquetas: escriba un nombre y añada una</translation>
    </message>
</context>
<context>
    <name>CatalogueChooser</name>
    <message>
        <source>Download .db</source>
        <translation>Descargar .db</translation>
    </message>
    <message>
        <source>Choose an edition to download.</source>
        <translation>Elija una edición para descargar.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>Editions to download</source>
        <translation>Ediciones para descargar</translation>
    </message>
</context>
<context>
    <name>ChapterPrint</name>
    <message>
        <source>Not available in this edition</source>
        <translation>No disponible en esta edición</translation>
    </message>
    <message>
        <source>There is nothing to print.</source>
        <translation>No hay nada que imprimir.</translation>
    </message>
    <message>
        <source>The printer could not be started.</source>
        <translation>No se pudo poner en marcha la impresora.</translation>
    </message>
    <message>
        <source>The page is too small for the printout.</source>
        <translation>La página es demasiado pequeña para la impresión.</translation>
    </message>
    <message>
        <source>The printer did not take the next page.</source>
        <translation>La impresora no aceptó la página siguiente.</translation>
    </message>
    <message>
        <source>The printout could not be finished.</source>
        <translation>No se pudo terminar la impresión.</translation>
    </message>
    <message>
        <source>The PDF could not be saved as %1: %2</source>
        <translation>No se pudo guardar el PDF como %1: %2</translation>
    </message>
</context>
<context>
    <name>Compare</name>
    <message>
        <source>This edition lacks this verse.</source>
        <translation>Esta edición no tiene este versículo.</translation>
    </message>
    <message>
        <source>This edition lacks this chapter.</source>
        <translation>Esta edición no tiene este capítulo.</translation>
    </message>
</context>
<context>
    <name>CompareView</name>
    <message>
        <source>In Every Edition</source>
        <translation>En todas las ediciones</translation>
    </message>
    <message>
        <source>Editions</source>
        <translation>Ediciones</translation>
    </message>
    <message>
        <source>The passage in each edition; Enter opens it in the pane, Ctrl+C copies it</source>
        <translation>El pasaje en cada edición; Intro lo abre en el panel, Ctrl+C lo copia</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>Copy the chosen edition&apos;s text with its reference</source>
        <translation>Copia el texto de la edición elegida con su referencia</translation>
    </message>
    <message>
        <source>Copy &amp;All</source>
        <translation>Copiar &amp;todo</translation>
    </message>
    <message>
        <source>Copy every edition&apos;s text with its reference</source>
        <translation>Copia el texto de cada edición con su referencia</translation>
    </message>
    <message>
        <source>&amp;Open in Pane</source>
        <translation>&amp;Abrir en el panel</translation>
    </message>
    <message>
        <source>Show the chosen edition&apos;s passage in the active pane</source>
        <translation>Muestra el pasaje de la edición elegida en el panel activo</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Close this view</source>
        <translation>Cierra esta vista</translation>
    </message>
    <message>
        <source>%1 in every edition</source>
        <translation>%1 en todas las ediciones</translation>
    </message>
</context>
<context>
    <name>Download</name>
    <message>
        <source>Invalid address &quot;%1&quot;: it is not a well-formed web address.</source>
        <translation>Dirección no válida «%1»: no es una dirección web bien formada.</translation>
    </message>
    <message>
        <source>Invalid address &quot;%1&quot;: it is not a well-formed web address (%2).</source>
        <translation>Dirección no válida «%1»: no es una dirección web bien formada (%2).</translation>
    </message>
    <message>
        <source>The server sent the request on to %1, which is not an http or https address.</source>
        <translation>El servidor redirigió la petición a %1, que no es una dirección http ni https.</translation>
    </message>
    <message>
        <source>line %1, column %2</source>
        <translation>línea %1, columna %2</translation>
    </message>
    <message>
        <source>%1 - %2 - %3 verses</source>
        <translation>%1 - %2 - %3 versículos</translation>
    </message>
    <message>
        <source>The catalogue begins with a byte-order mark.</source>
        <translation>El catálogo empieza con una marca de orden de bytes.</translation>
    </message>
    <message>
        <source>The catalogue is not valid JSON (a NUL byte at %1).</source>
        <translation>El catálogo no es JSON válido (un byte NUL en %1).</translation>
    </message>
    <message>
        <source>The catalogue is not valid UTF-8.</source>
        <translation>El catálogo no es UTF-8 válido.</translation>
    </message>
    <message>
        <source>The catalogue is nested more than %1 levels deep.</source>
        <translation>El catálogo anida más de %1 niveles.</translation>
    </message>
    <message>
        <source>The catalogue is not valid JSON (%1).</source>
        <translation>El catálogo no es JSON válido (%1).</translation>
    </message>
    <message>
        <source>The catalogue is not valid JSON.</source>
        <translation>El catálogo no es JSON válido.</translation>
    </message>
    <message>
        <source>The catalogue&apos;s top level is not a JSON object.</source>
        <translation>El nivel superior del catálogo no es un objeto JSON.</translation>
    </message>
    <message>
        <source>Unsupported address &quot;%1&quot;: only http and https addresses can be downloaded.</source>
        <translation>Dirección no admitida «%1»: solo se pueden descargar direcciones http y https.</translation>
    </message>
    <message>
        <source>Invalid address &quot;%1&quot;: it names no host.</source>
        <translation>Dirección no válida «%1»: no indica ningún servidor.</translation>
    </message>
    <message>
        <source>The catalogue</source>
        <translation>El catálogo</translation>
    </message>
    <message>
        <source>The download</source>
        <translation>La descarga</translation>
    </message>
    <message>
        <source>Cannot create a temporary file in %1: %2</source>
        <translation>No se puede crear un archivo temporal en %1: %2</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 segundo</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 segundos</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>No se puede escribir %1: %2.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Cancelado.</translation>
    </message>
    <message>
        <source>%1 is larger than %2, the most the program takes.</source>
        <translation>%1 ocupa más de %2, lo máximo que admite el programa.</translation>
    </message>
    <message>
        <source>%1 is larger than %2, the most the program takes (the server announced %3 bytes).</source>
        <translation>%1 ocupa más de %2, lo máximo que admite el programa (el servidor anunció %3 bytes).</translation>
    </message>
    <message>
        <source>No answer from the server for %1.</source>
        <translation>El servidor no respondió durante %1.</translation>
    </message>
    <message>
        <source>The server stopped sending for %1 after %2 bytes.</source>
        <translation>El servidor dejó de enviar durante %1 después de %2 bytes.</translation>
    </message>
    <message>
        <source>The transfer almost stopped: %1 bytes in %2.</source>
        <translation>La transferencia casi se detuvo: %1 bytes en %2.</translation>
    </message>
    <message>
        <source>The connection was closed after %1 of %2 bytes.</source>
        <translation>La conexión se cerró después de %1 de %2 bytes.</translation>
    </message>
    <message>
        <source>The server answered %1 but named no address to go to.</source>
        <translation>El servidor respondió %1 pero no indicó a qué dirección ir.</translation>
    </message>
    <message>
        <source>The server answered %1.</source>
        <translation>El servidor respondió %1.</translation>
    </message>
    <message>
        <source>The server %1 refused the connection.</source>
        <translation>El servidor %1 rechazó la conexión.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection without an answer.</source>
        <translation>El servidor %1 cerró la conexión sin responder.</translation>
    </message>
    <message>
        <source>The server %1 was not found.</source>
        <translation>No se encontró el servidor %1.</translation>
    </message>
    <message>
        <source>The server sent the request on too many times: its addresses lead round in a circle.</source>
        <translation>El servidor redirigió la petición demasiadas veces: sus direcciones dan vueltas en círculo.</translation>
    </message>
    <message>
        <source>The server sent the request on from https to http, which is refused.</source>
        <translation>El servidor redirigió la petición de https a http, y eso no se acepta.</translation>
    </message>
    <message>
        <source>The secure connection to %1 failed: %2</source>
        <translation>Falló la conexión segura con %1: %2</translation>
    </message>
    <message>
        <source>The server&apos;s compressed data could not be unpacked.</source>
        <translation>No se pudieron descomprimir los datos del servidor.</translation>
    </message>
    <message>
        <source>The transfer from %1 failed: %2</source>
        <translation>Falló la transferencia desde %1: %2</translation>
    </message>
</context>
<context>
    <name>EditionDownload</name>
    <message>
        <source>Loading downloads...</source>
        <translation>Cargando descargas...</translation>
    </message>
    <message>
        <source>Could not load downloads: %1</source>
        <translation>No se pudieron cargar las descargas: %1</translation>
    </message>
    <message>
        <source>No downloads found.</source>
        <translation>No se encontraron descargas.</translation>
    </message>
    <message>
        <source>Download entry has no file.</source>
        <translation>La entrada de descarga no tiene archivo.</translation>
    </message>
    <message>
        <source>Downloading %1...</source>
        <translation>Descargando %1...</translation>
    </message>
    <message>
        <source>Download failed: %1</source>
        <translation>Falló la descarga: %1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Added: %1</source>
        <translation>Añadida: %1</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>Another program is using the working database %1. Close it, or wait until it is done, and start again.</source>
        <translation>Otro programa está usando la base de datos de trabajo %1. Ciérrelo, o espere a que termine, y vuelva a iniciar.</translation>
    </message>
    <message>
        <source>Cannot open the working database %1: %2</source>
        <translation>No se puede abrir la base de datos de trabajo %1: %2</translation>
    </message>
    <message>
        <source>The disk is full: the shipped editions cannot be added to the working database %1. Free some space and start again.</source>
        <translation>El disco está lleno: las ediciones incluidas no se pueden añadir a la base de datos de trabajo %1. Libere algo de espacio y vuelva a iniciar.</translation>
    </message>
    <message>
        <source>The data folder %1 cannot be written to (a read-only medium, or a folder you may not change), and it holds no working database yet. Copy the program&apos;s folder to a place you can write to, such as your home folder, and start it from there.</source>
        <translation>No se puede escribir en la carpeta de datos %1 (un soporte de solo lectura, o una carpeta que usted no puede modificar), y aún no contiene ninguna base de datos de trabajo. Copie la carpeta del programa a un lugar donde pueda escribir, como su carpeta personal, e inícielo desde allí.</translation>
    </message>
    <message>
        <source>Cannot find your home folder: HOME is not set to an absolute path. Set it (or XDG_DATA_HOME) to your home folder and start again.</source>
        <translation>No se encuentra su carpeta personal: HOME no tiene una ruta absoluta. Asígnele (o a XDG_DATA_HOME) su carpeta personal y vuelva a iniciar.</translation>
    </message>
    <message>
        <source>Cannot create the data folder %1: the program&apos;s folder cannot be written to (a read-only medium, or a folder you may not change). Copy the program&apos;s folder to a place you can write to, such as your home folder, and start it from there.</source>
        <translation>No se puede crear la carpeta de datos %1: no se puede escribir en la carpeta del programa (un soporte de solo lectura, o una carpeta que usted no puede modificar). Copie la carpeta del programa a un lugar donde pueda escribir, como su carpeta personal, e inícielo desde allí.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>No se puede leer %1: %2</translation>
    </message>
    <message>
        <source>Stopped reading %1</source>
        <translation>Se dejó de leer %1</translation>
    </message>
    <message>
        <source>Cannot compute the SHA-256 digest of %1</source>
        <translation>No se puede calcular el resumen SHA-256 de %1</translation>
    </message>
    <message>
        <source>Cannot compute the SHA-256 digest of %1: %2</source>
        <translation>No se puede calcular el resumen SHA-256 de %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>No se puede escribir %1: %2</translation>
    </message>
    <message>
        <source>The path of the working database %1 is longer than the %2 bytes SQLite accepts. Move the program to a folder with a shorter path.</source>
        <translation>La ruta de la base de datos de trabajo %1 supera los %2 bytes que admite SQLite. Mueva el programa a una carpeta con una ruta más corta.</translation>
    </message>
    <message>
        <source>it has no edition tables</source>
        <translation>no tiene tablas de ediciones</translation>
    </message>
    <message>
        <source>The working database %1 is damaged (%2). Move it aside, for example rename it to bible.db.old, and start again: the next start makes a new one from the shipped editions.</source>
        <translation>La base de datos de trabajo %1 está dañada (%2). Apártela, por ejemplo renombrándola a bible.db.old, y vuelva a iniciar: el próximo inicio creará una nueva a partir de las ediciones incluidas.</translation>
    </message>
    <message>
        <source>Cannot run from the folder %1: its name is not valid UTF-8. Move the program to a folder with a plain name.</source>
        <translation>No se puede ejecutar desde la carpeta %1: su nombre no es UTF-8 válido. Mueva el programa a una carpeta con un nombre sencillo.</translation>
    </message>
    <message>
        <source>Cannot create the data directory %1: %2</source>
        <translation>No se puede crear la carpeta de datos %1: %2</translation>
    </message>
    <message>
        <source>Cannot copy the default edition database %1 to %2: %3</source>
        <translation>No se puede copiar la base de datos de la edición predeterminada %1 a %2: %3</translation>
    </message>
    <message>
        <source>Not enough disk space to copy %1 to %2.</source>
        <translation>No hay espacio suficiente en el disco para copiar %1 a %2.</translation>
    </message>
    <message>
        <source>Cannot create the data folder %1: %2 cannot be written to. Vira Vedad keeps your editions, bookmarks and settings there: make that folder writable, or set XDG_DATA_HOME to a folder you can write to, and start again.</source>
        <translation>No se puede crear la carpeta de datos %1: no se puede escribir en %2. Vira Vedad guarda allí sus ediciones, marcadores y ajustes: haga que se pueda escribir en esa carpeta, o ponga en XDG_DATA_HOME una carpeta donde pueda escribir, y vuelva a iniciarlo.</translation>
    </message>
    <message>
        <source>The data folder %1 cannot be written to, and it holds no working database yet. Make that folder writable, or set XDG_DATA_HOME to a folder you can write to, and start again.</source>
        <translation>No se puede escribir en la carpeta de datos %1, y aún no contiene ninguna base de datos de trabajo. Haga que se pueda escribir en esa carpeta, o ponga en XDG_DATA_HOME una carpeta donde pueda escribir, y vuelva a iniciarlo.</translation>
    </message>
</context>
<context>
    <name>GotoBox</name>
    <message>
        <source>Go to (Ctrl+L)</source>
        <translation>Ir a (Ctrl+L)</translation>
    </message>
    <message>
        <source>Go to a reference, such as John 3:16 (Ctrl+L)</source>
        <translation>Ir a una cita, como Juan 3:16 (Ctrl+L)</translation>
    </message>
    <message>
        <source>Go to a reference</source>
        <translation>Ir a una cita</translation>
    </message>
    <message>
        <source>Type a reference, such as John 3:16, and press Enter to go there</source>
        <translation>Escriba una referencia, como Juan 3:16, y pulse Intro para ir allí</translation>
    </message>
</context>
<context>
    <name>Highlight</name>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
</context>
<context>
    <name>Import</name>
    <message>
        <source>The file&apos;s %1 table has a text in %2 that holds a paragraph separator.</source>
        <translation>La tabla %1 del archivo tiene en %2 un texto que contiene un separador de párrafo.</translation>
    </message>
    <message>
        <source>The file&apos;s %1 table has a row with no %2.</source>
        <translation>La tabla %1 del archivo tiene una fila sin %2.</translation>
    </message>
    <message>
        <source>The file&apos;s %1 table has a value in %2 that is not a whole number from 1 to %3.</source>
        <translation>La tabla %1 del archivo tiene en %2 un valor que no es un número entero de 1 a %3.</translation>
    </message>
    <message>
        <source>The file&apos;s %1 table has a value in %2 that is not a text.</source>
        <translation>La tabla %1 del archivo tiene en %2 un valor que no es un texto.</translation>
    </message>
    <message>
        <source>The file&apos;s %1 table has a text in %2 that holds a NUL character.</source>
        <translation>La tabla %1 del archivo tiene en %2 un texto que contiene un carácter NUL.</translation>
    </message>
    <message>
        <source>The file has a chapter longer than %1 KiB.</source>
        <translation>El archivo tiene un capítulo de más de %1 KiB.</translation>
    </message>
    <message>
        <source>The file is not an SQLite database, so it holds no edition. Pick an edition database (.db) file.</source>
        <translation>El archivo no es una base de datos SQLite, así que no contiene ninguna edición. Elija un archivo de base de datos de edición (.db).</translation>
    </message>
    <message>
        <source>The file is damaged: the database in it is broken. Download or copy the file again.</source>
        <translation>El archivo está dañado: la base de datos que contiene está rota. Descargue o copie el archivo de nuevo.</translation>
    </message>
    <message>
        <source>Beside the file lies %1, which is not a regular file.</source>
        <translation>Junto al archivo está %1, que no es un archivo normal.</translation>
    </message>
    <message>
        <source>The file cannot be opened: %1.</source>
        <translation>No se puede abrir el archivo: %1.</translation>
    </message>
    <message>
        <source>This is not a regular file (it is a folder, a pipe or a device), so it holds no edition. Pick an edition database (.db) file.</source>
        <translation>No es un archivo normal (es una carpeta, una tubería o un dispositivo), así que no contiene ninguna edición. Elija un archivo de base de datos de edición (.db).</translation>
    </message>
    <message>
        <source>The file is cut short: it holds %1 of the %2 bytes it should have. Download or copy it again.</source>
        <translation>El archivo está incompleto: tiene %1 de los %2 bytes que debería tener. Descárguelo o cópielo de nuevo.</translation>
    </message>
    <message>
        <source>The file has a log beside it, and no private copy of both could be made to read them: the folder for temporary files may be full.</source>
        <translation>El archivo tiene un registro al lado y no se pudo hacer una copia privada de ambos para leerlos: puede que la carpeta de archivos temporales esté llena.</translation>
    </message>
    <message>
        <source>The file&apos;s %1 table does not have the columns of an edition database.</source>
        <translation>La tabla %1 del archivo no tiene las columnas de una base de datos de edición.</translation>
    </message>
    <message>
        <source>Not an edition database; missing editions or verses table.</source>
        <translation>No es una base de datos de edición; falta la tabla editions o verses.</translation>
    </message>
    <message>
        <source>This is the reader&apos;s own database.</source>
        <translation>Esta es la base de datos propia del lector.</translation>
    </message>
    <message>
        <source>File not found: %1</source>
        <translation>No se encontró el archivo: %1</translation>
    </message>
    <message>
        <source>No edition %1 to remove.</source>
        <translation>No hay ninguna edición %1 que quitar.</translation>
    </message>
    <message>
        <source>The file&apos;s %1 is not a table.</source>
        <translation>%1 no es una tabla en el archivo.</translation>
    </message>
    <message>
        <source>The file has an edition whose id is not a text.</source>
        <translation>El archivo tiene una edición cuyo identificador no es un texto.</translation>
    </message>
    <message>
        <source>The file has a name longer than %1 KiB.</source>
        <translation>El archivo tiene un nombre de más de %1 KiB.</translation>
    </message>
    <message>
        <source>The file has a verse text longer than %1 KiB.</source>
        <translation>El archivo tiene un texto de versículo de más de %1 KiB.</translation>
    </message>
    <message>
        <source>The file has a book with more than %1 chapters.</source>
        <translation>El archivo tiene un libro con más de %1 capítulos.</translation>
    </message>
    <message>
        <source>The file has a chapter with more than %1 verses.</source>
        <translation>El archivo tiene un capítulo con más de %1 versículos.</translation>
    </message>
</context>
<context>
    <name>Keep</name>
    <message>
        <source>The file holds too many items to be an export of notes.</source>
        <translation>El archivo contiene demasiados elementos para ser una exportación de notas.</translation>
    </message>
    <message>
        <source>The file is not a regular file.</source>
        <translation>El archivo no es un archivo normal.</translation>
    </message>
    <message>
        <source>There are too many notes, highlights and labels for one export file.</source>
        <translation>Hay demasiadas notas, resaltados y etiquetas para un solo archivo de exportación.</translation>
    </message>
    <message>
        <source>The file %1 in the sync folder was not read: %2</source>
        <translation>El archivo %1 de la carpeta de sincronización no se ha leído: %2</translation>
    </message>
    <message>
        <source>A label needs a name.</source>
        <translation>Una etiqueta necesita un nombre.</translation>
    </message>
    <message>
        <source>The label name is too long.</source>
        <translation>El nombre de la etiqueta es demasiado largo.</translation>
    </message>
    <message>
        <source>There is already a label with that name.</source>
        <translation>Ya hay una etiqueta con ese nombre.</translation>
    </message>
    <message>
        <source>The file is too big to be an export of notes.</source>
        <translation>El archivo es demasiado grande para ser una exportación de notas.</translation>
    </message>
    <message>
        <source>The file is nested too deeply to be an export of notes.</source>
        <translation>El archivo está anidado a demasiada profundidad para ser una exportación de notas.</translation>
    </message>
    <message>
        <source>The file is incomplete or damaged: it is not whole JSON.</source>
        <translation>El archivo está incompleto o dañado: no es un JSON completo.</translation>
    </message>
    <message>
        <source>The file is not an export of Vira Vedad&apos;s notes.</source>
        <translation>El archivo no es una exportación de notas de Vira Vedad.</translation>
    </message>
    <message>
        <source>The file was made by a newer version of Vira Vedad.</source>
        <translation>El archivo lo hizo una versión más reciente de Vira Vedad.</translation>
    </message>
    <message>
        <source>The file cannot be read: %1</source>
        <translation>No se puede leer el archivo: %1</translation>
    </message>
    <message>
        <source>The sync folder %1 is missing; notes are kept here only.</source>
        <translation>Falta la carpeta de sincronización %1; las notas se guardan solo aquí.</translation>
    </message>
    <message>
        <source>The sync folder cannot be written: %1</source>
        <translation>No se puede escribir en la carpeta de sincronización: %1</translation>
    </message>
    <message>
        <source>Verses quoted from %1.</source>
        <translation>Versículos citados de %1.</translation>
    </message>
    <message>
        <source>The note is too long: at most %1 characters.</source>
        <translation>La nota es demasiado larga: %1 caracteres como máximo.</translation>
    </message>
</context>
<context>
    <name>KeepSection</name>
    <message>
        <source>Notes and highlights</source>
        <translation>Notas y resaltados</translation>
    </message>
    <message>
        <source>Export My Notes…</source>
        <translation>Exportar mis notas…</translation>
    </message>
    <message>
        <source>Write bookmarks, labels, notes and highlights to one file</source>
        <translation>Escribe marcadores, etiquetas, notas y resaltados en un archivo</translation>
    </message>
    <message>
        <source>Import…</source>
        <translation>Importar…</translation>
    </message>
    <message>
        <source>Merge notes, highlights, labels and bookmarks from a file</source>
        <translation>Combina notas, resaltados, etiquetas y marcadores de un archivo</translation>
    </message>
    <message>
        <source>Notes as Text…</source>
        <translation>Notas como texto…</translation>
    </message>
    <message>
        <source>Write every note with its verse as plain text, or as Markdown when the name ends in .md</source>
        <translation>Escribe cada nota con su versículo como texto, o como Markdown si el nombre termina en .md</translation>
    </message>
    <message>
        <source>Sync Folder…</source>
        <translation>Carpeta de sincronización…</translation>
    </message>
    <message>
        <source>A folder that a file-sync service keeps the same on your computers</source>
        <translation>Una carpeta que un servicio de sincronización mantiene igual en sus computadoras</translation>
    </message>
    <message>
        <source>Stop Syncing</source>
        <translation>Dejar de sincronizar</translation>
    </message>
    <message>
        <source>Use no sync folder</source>
        <translation>No usar carpeta de sincronización</translation>
    </message>
    <message>
        <source>Export my notes</source>
        <translation>Exportar mis notas</translation>
    </message>
    <message>
        <source>Vira Vedad notes (*.json);;All files (*)</source>
        <translation>Notas de Vira Vedad (*.json);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Exported to %1.</source>
        <translation>Exportado a %1.</translation>
    </message>
    <message>
        <source>Not exported: %1</source>
        <translation>No se exportó: %1</translation>
    </message>
    <message>
        <source>Import notes</source>
        <translation>Importar notas</translation>
    </message>
    <message>
        <source>Nothing imported: %1</source>
        <translation>No se importó nada: %1</translation>
    </message>
    <message>
        <source>Imported: %1 added, %2 changed, %3 removed.</source>
        <translation>Importado: %1 añadidos, %2 cambiados, %3 quitados.</translation>
    </message>
    <message>
        <source>%1 items were not valid and were skipped.</source>
        <translation>%1 elementos no eran válidos y se omitieron.</translation>
    </message>
    <message>
        <source>Notes as text</source>
        <translation>Notas como texto</translation>
    </message>
    <message>
        <source>Plain text (*.txt);;Markdown (*.md);;All files (*)</source>
        <translation>Texto (*.txt);;Markdown (*.md);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Notes written as Markdown to %1.</source>
        <translation>Notas escritas como Markdown en %1.</translation>
    </message>
    <message>
        <source>Notes written as text to %1.</source>
        <translation>Notas escritas como texto en %1.</translation>
    </message>
    <message>
        <source>Not written: %1</source>
        <translation>No se escribió: %1</translation>
    </message>
    <message>
        <source>Sync folder</source>
        <translation>Carpeta de sincronización</translation>
    </message>
    <message>
        <source>Notes are kept in step through %1.</source>
        <translation>Las notas se mantienen al día a través de %1.</translation>
    </message>
    <message>
        <source>Sync folder not set: %1</source>
        <translation>No se eligió la carpeta de sincronización: %1</translation>
    </message>
    <message>
        <source>No sync folder: the notes stay on this computer.</source>
        <translation>Sin carpeta de sincronización: las notas se quedan en esta computadora.</translation>
    </message>
    <message>
        <source>Sync folder not cleared: %1</source>
        <translation>No se quitó la carpeta de sincronización: %1</translation>
    </message>
    <message>
        <source>No sync folder</source>
        <translation>Sin carpeta de sincronización</translation>
    </message>
    <message>
        <source>Sync folder: %1</source>
        <translation>Carpeta de sincronización: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Split</source>
        <translation>Dividir</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Enlazar</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Marcadores</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Al azar</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Back (Alt+Left)</source>
        <translation>Atrás (Alt+Izquierda)</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Forward (Alt+Right)</source>
        <translation>Adelante (Alt+Derecha)</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Adelante</translation>
    </message>
    <message>
        <source>Previous book</source>
        <translation>Libro anterior</translation>
    </message>
    <message>
        <source>Previous chapter</source>
        <translation>Capítulo anterior</translation>
    </message>
    <message>
        <source>Next chapter</source>
        <translation>Capítulo siguiente</translation>
    </message>
    <message>
        <source>Next book</source>
        <translation>Libro siguiente</translation>
    </message>
    <message>
        <source>Show two panes side by side (%1)</source>
        <translation>Mostrar dos paneles uno al lado del otro (%1)</translation>
    </message>
    <message>
        <source>Move both panes together (%1)</source>
        <translation>Mover los dos paneles a la vez (%1)</translation>
    </message>
    <message>
        <source>List the bookmarked verses (%1)</source>
        <translation>Mostrar los versículos marcados (%1)</translation>
    </message>
    <message>
        <source>Show a verse drawn at random (%1)</source>
        <translation>Mostrar un versículo elegido al azar (%1)</translation>
    </message>
    <message>
        <source>Look, reading font and size, and editions (%1)</source>
        <translation>Aspecto, letra y tamaño de lectura, y ediciones (%1)</translation>
    </message>
    <message>
        <source>Search the text of the edition (Ctrl+F)</source>
        <translation>Buscar en el texto de la edición (Ctrl+F)</translation>
    </message>
    <message>
        <source>List the bookmarked verses</source>
        <translation>Mostrar los versículos marcados</translation>
    </message>
    <message>
        <source>Show a verse drawn at random</source>
        <translation>Mostrar un versículo elegido al azar</translation>
    </message>
    <message>
        <source>Look, reading font and size, and editions</source>
        <translation>Aspecto, letra y tamaño de lectura, y ediciones</translation>
    </message>
    <message>
        <source>Chapter</source>
        <translation>Capítulo</translation>
    </message>
    <message>
        <source>Moves to another chapter of the book</source>
        <translation>Lleva a otro capítulo del libro</translation>
    </message>
    <message>
        <source>Current chapter</source>
        <translation>Capítulo actual</translation>
    </message>
    <message>
        <source>Chapters in the book</source>
        <translation>Capítulos del libro</translation>
    </message>
    <message>
        <source>Chapter %1 of %2</source>
        <translation>Capítulo %1 de %2</translation>
    </message>
    <message>
        <source>Notes and highlights</source>
        <translation>Notas y resaltados</translation>
    </message>
    <message>
        <source>Book %1</source>
        <translation>Libro %1</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>The note could not be saved. Its text: %1</source>
        <translation>No se pudo guardar la nota. Su texto: %1</translation>
    </message>
</context>
<context>
    <name>NoteEditor</name>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>The note of the verse; it is kept as you type, and an empty note is removed</source>
        <translation>La nota del versículo; se guarda mientras escribe, y una nota vacía se quita</translation>
    </message>
    <message>
        <source>Note: %1</source>
        <translation>Nota: %1</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>No se guardó: %1</translation>
    </message>
    <message>
        <source>Note removed.</source>
        <translation>Nota quitada.</translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation>Guardada.</translation>
    </message>
</context>
<context>
    <name>NotesDialog</name>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Notes&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Notas&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Filter notes</source>
        <translation>Filtrar notas</translation>
    </message>
    <message>
        <source>Shows the notes that hold every word typed</source>
        <translation>Muestra las notas que contienen cada palabra escrita</translation>
    </message>
    <message>
        <source>Order of the notes</source>
        <translation>Orden de las notas</translation>
    </message>
    <message>
        <source>Book order</source>
        <translation>Orden de los libros</translation>
    </message>
    <message>
        <source>Newest first</source>
        <translation>Más recientes primero</translation>
    </message>
    <message>
        <source>Enter goes to the verse and opens its note</source>
        <translation>Intro va al versículo y abre su nota</translation>
    </message>
    <message>
        <source>Book %1</source>
        <translation>Libro %1</translation>
    </message>
    <message>
        <source>No notes yet. Right-click a verse and choose &quot;Note…&quot;, or press %1.</source>
        <translation>Aún no hay notas. Haga clic derecho en un versículo y elija «Nota…», o pulse %1.</translation>
    </message>
    <message>
        <source>%1 of %2 notes</source>
        <translation>%1 de %2 notas</translation>
    </message>
</context>
<context>
    <name>PrintControl</name>
    <message>
        <source>Printing needs the program&apos;s print module, and it is missing.</source>
        <translation>Para imprimir hace falta el módulo de impresión del programa, y falta.</translation>
    </message>
    <message>
        <source>Printing needs the program&apos;s print module, and it could not be loaded: %1</source>
        <translation>Para imprimir hace falta el módulo de impresión del programa, y no se pudo cargar: %1</translation>
    </message>
    <message>
        <source>Side by side: %1 and %2</source>
        <translation>Lado a lado: %1 y %2</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Guardar como PDF</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Archivos PDF (*.pdf)</translation>
    </message>
</context>
<context>
    <name>PrintDialog</name>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>What is printed</source>
        <translation>Lo que se imprime</translation>
    </message>
    <message>
        <source>Print size</source>
        <translation>Tamaño de impresión</translation>
    </message>
    <message>
        <source>Size of the printed text; the reading size is %1</source>
        <translation>Tamaño del texto impreso; el tamaño de lectura es %1</translation>
    </message>
    <message>
        <source>The reading size is %1</source>
        <translation>El tamaño de lectura es %1</translation>
    </message>
    <message>
        <source>Print &amp;size</source>
        <translation>&amp;Tamaño de impresión</translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation>&amp;Imprimir…</translation>
    </message>
    <message>
        <source>Choose a printer and print</source>
        <translation>Elegir una impresora e imprimir</translation>
    </message>
    <message>
        <source>Save as P&amp;DF…</source>
        <translation>Guardar como P&amp;DF…</translation>
    </message>
    <message>
        <source>Choose a file name and save the pages as PDF</source>
        <translation>Elegir un nombre de archivo y guardar las páginas como PDF</translation>
    </message>
</context>
<context>
    <name>RandomizerDialog</name>
    <message>
        <source>Random Verse</source>
        <translation>Versículo al azar</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Random Verse&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Versículo al azar&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Edition</source>
        <translation>Edición</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Cita</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Ir</translation>
    </message>
    <message>
        <source>New Verse</source>
        <translation>Otro versículo</translation>
    </message>
    <message>
        <source>No editions installed</source>
        <translation>No hay ediciones instaladas</translation>
    </message>
    <message>
        <source>&lt;p&gt;No verse available.&lt;/p&gt;</source>
        <translation>&lt;p&gt;No hay ningún versículo disponible.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>No verse available</source>
        <translation>Ningún versículo disponible</translation>
    </message>
    <message>
        <source>&lt;p&gt;No verse available in this edition.&lt;/p&gt;</source>
        <translation>&lt;p&gt;No hay ningún versículo disponible en esta edición.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Edition to draw the verse from</source>
        <translation>Edición de la que se elige el versículo</translation>
    </message>
    <message>
        <source>Verse text</source>
        <translation>Texto del versículo</translation>
    </message>
    <message>
        <source>Show this verse in the reading pane</source>
        <translation>Mostrar este versículo en el panel de lectura</translation>
    </message>
    <message>
        <source>Draw another verse at random</source>
        <translation>Elegir otro versículo al azar</translation>
    </message>
</context>
<context>
    <name>ReadAloud</name>
    <message>
        <source>Reading aloud needs a speech engine, and none is installed.</source>
        <translation>Leer en voz alta necesita un motor de voz, y no hay ninguno instalado.</translation>
    </message>
    <message>
        <source>The speech service does not answer.</source>
        <translation>El servicio de voz no responde.</translation>
    </message>
    <message>
        <source>The speech service does not answer: %1</source>
        <translation>El servicio de voz no responde: %1</translation>
    </message>
    <message>
        <source>The speech service took the verse and did not begin reading it. Is there a sound device?</source>
        <translation>El servicio de voz recibió el versículo y no empezó a leerlo. ¿Hay un dispositivo de sonido?</translation>
    </message>
    <message>
        <source>The speech service began the verse and did not finish it. Is there a sound device?</source>
        <translation>El servicio de voz empezó el versículo y no lo terminó. ¿Hay un dispositivo de sonido?</translation>
    </message>
    <message>
        <source>Reading aloud needs the program&apos;s speech module, and it is missing.</source>
        <translation>La lectura en voz alta necesita el módulo de voz del programa, y falta.</translation>
    </message>
    <message>
        <source>Reading aloud needs the program&apos;s speech module, and it could not be loaded: %1</source>
        <translation>La lectura en voz alta necesita el módulo de voz del programa, y no se pudo cargar: %1</translation>
    </message>
    <message>
        <source>this edition&apos;s language</source>
        <translation>el idioma de esta edición</translation>
    </message>
    <message>
        <source>No voice speaks %1 here; another voice reads. Choose one in Settings.</source>
        <translation>Aquí ninguna voz habla %1; lee otra voz. Elija una en Ajustes.</translation>
    </message>
    <message>
        <source>No voice speaks %1 here; %2 reads.</source>
        <translation>Aquí ninguna voz habla %1; lee %2.</translation>
    </message>
    <message>
        <source>The speech service stopped reading.</source>
        <translation>El servicio de voz dejó de leer.</translation>
    </message>
    <message>
        <source>The speech service stopped reading: %1</source>
        <translation>El servicio de voz dejó de leer: %1</translation>
    </message>
</context>
<context>
    <name>ReadAloudBar</name>
    <message>
        <source>Starting the speech service…</source>
        <translation>Iniciando el servicio de voz…</translation>
    </message>
    <message>
        <source>Reading aloud</source>
        <translation>Lectura en voz alta</translation>
    </message>
    <message>
        <source>Stop reading</source>
        <translation>Detener la lectura</translation>
    </message>
    <message>
        <source>Stop reading (%1)</source>
        <translation>Detener la lectura (%1)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Close the reading bar</source>
        <translation>Cerrar la barra de lectura</translation>
    </message>
    <message>
        <source>Pause reading</source>
        <translation>Pausar la lectura</translation>
    </message>
    <message>
        <source>Resume reading</source>
        <translation>Reanudar la lectura</translation>
    </message>
    <message>
        <source>Read aloud</source>
        <translation>Leer en voz alta</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Leyendo %1</translation>
    </message>
    <message>
        <source>Paused at %1</source>
        <translation>En pausa en %1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Detenido</translation>
    </message>
</context>
<context>
    <name>ReaderPane</name>
    <message>
        <source>Not available in this edition</source>
        <translation>No disponible en esta edición</translation>
    </message>
    <message>
        <source>Previous book</source>
        <translation>Libro anterior</translation>
    </message>
    <message>
        <source>Next book</source>
        <translation>Libro siguiente</translation>
    </message>
    <message>
        <source>Previous chapter</source>
        <translation>Capítulo anterior</translation>
    </message>
    <message>
        <source>Next chapter</source>
        <translation>Capítulo siguiente</translation>
    </message>
    <message>
        <source>Edition</source>
        <translation>Edición</translation>
    </message>
    <message>
        <source>Book</source>
        <translation>Libro</translation>
    </message>
    <message>
        <source>Chapter</source>
        <translation>Capítulo</translation>
    </message>
    <message>
        <source>Ch %1</source>
        <translation>Cap. %1</translation>
    </message>
    <message>
        <source>Remove bookmark for verse %1?</source>
        <translation>¿Quitar el marcador del versículo %1?</translation>
    </message>
    <message>
        <source>Add bookmark for verse %1?</source>
        <translation>¿Añadir un marcador al versículo %1?</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Marcador</translation>
    </message>
    <message>
        <source>Copy verse</source>
        <translation>Copiar versículo</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Edition read in the left pane</source>
        <translation>Edición leída en el panel izquierdo</translation>
    </message>
    <message>
        <source>Edition read in the right pane</source>
        <translation>Edición leída en el panel derecho</translation>
    </message>
    <message>
        <source>Book read in the left pane</source>
        <translation>Libro leído en el panel izquierdo</translation>
    </message>
    <message>
        <source>Book read in the right pane</source>
        <translation>Libro leído en el panel derecho</translation>
    </message>
    <message>
        <source>Chapter read in the left pane</source>
        <translation>Capítulo leído en el panel izquierdo</translation>
    </message>
    <message>
        <source>Chapter read in the right pane</source>
        <translation>Capítulo leído en el panel derecho</translation>
    </message>
    <message>
        <source>Chapter text, left pane</source>
        <translation>Texto del capítulo, panel izquierdo</translation>
    </message>
    <message>
        <source>Chapter text, right pane</source>
        <translation>Texto del capítulo, panel derecho</translation>
    </message>
    <message>
        <source>Text of the chapter; a verse number is a link that adds or removes its bookmark</source>
        <translation>Texto del capítulo; el número de un versículo es un enlace que añade o quita su marcador</translation>
    </message>
    <message>
        <source>This Verse in Every Edition</source>
        <translation>Este versículo en todas las ediciones</translation>
    </message>
    <message>
        <source>Pinned note</source>
        <translation>Nota fijada</translation>
    </message>
    <message>
        <source>Note text</source>
        <translation>Texto de la nota</translation>
    </message>
    <message>
        <source>Close note</source>
        <translation>Cerrar la nota</translation>
    </message>
    <message>
        <source>Read aloud from here</source>
        <translation>Leer en voz alta desde aquí</translation>
    </message>
    <message>
        <source>Print or save as PDF…</source>
        <translation>Imprimir o guardar como PDF…</translation>
    </message>
    <message>
        <source>Note…</source>
        <translation>Nota…</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Resaltar</translation>
    </message>
    <message>
        <source>No highlight</source>
        <translation>Sin resaltado</translation>
    </message>
    <message>
        <source>All Notes…</source>
        <translation>Todas las notas…</translation>
    </message>
</context>
<context>
    <name>Reading</name>
    <message>
        <source>Type a book and a chapter, such as John 3:16.</source>
        <translation>Escriba un libro y un capítulo, como Juan 3:16.</translation>
    </message>
    <message>
        <source>No book named “%1”.</source>
        <translation>Ningún libro se llama «%1».</translation>
    </message>
    <message>
        <source>%1 has no %2.</source>
        <translation>%1 no tiene %2.</translation>
    </message>
    <message>
        <source>%1 has no chapter %2.</source>
        <translation>%1 no tiene capítulo %2.</translation>
    </message>
    <message>
        <source>%1 %2 has no verse %3.</source>
        <translation>%1 %2 no tiene versículo %3.</translation>
    </message>
    <message>
        <source>%1 has no verse %2.</source>
        <translation>%1 no tiene versículo %2.</translation>
    </message>
</context>
<context>
    <name>SearchDialog</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Search verses</source>
        <translation>Buscar versículos</translation>
    </message>
    <message>
        <source>Show next 100</source>
        <translation>Mostrar 100 más</translation>
    </message>
    <message>
        <source>Ignore accents and case</source>
        <translation>Ignorar acentos y mayúsculas</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Palabras completas</translation>
    </message>
    <message>
        <source>All words</source>
        <translation>Todas las palabras</translation>
    </message>
    <message>
        <source>Whole edition</source>
        <translation>Toda la edición</translation>
    </message>
    <message>
        <source>Old Testament</source>
        <translation>Antiguo Testamento</translation>
    </message>
    <message>
        <source>New Testament</source>
        <translation>Nuevo Testamento</translation>
    </message>
    <message>
        <source>Deuterocanonical books</source>
        <translation>Libros deuterocanónicos</translation>
    </message>
    <message>
        <source>Search %1</source>
        <translation>Buscar en %1</translation>
    </message>
    <message>
        <source>First %1 matches</source>
        <translation>Primeros %1 resultados</translation>
    </message>
    <message>
        <source>%1 matches</source>
        <translation>%1 resultados</translation>
    </message>
    <message>
        <source>Search for</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Words to find; the matches are listed while typing</source>
        <translation>Palabras que buscar; las coincidencias se muestran mientras escribe</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Coincidencias</translation>
    </message>
    <message>
        <source>Enter goes to the verse</source>
        <translation>Intro lleva al versículo</translation>
    </message>
    <message>
        <source>Search in</source>
        <translation>Buscar en</translation>
    </message>
    <message>
        <source>Part of the edition to search</source>
        <translation>Parte de la edición en la que buscar</translation>
    </message>
    <message>
        <source>%1 matches, the first %2 listed</source>
        <translation>%1 resultados; se muestran los primeros %2</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>&lt;h2&gt;Settings&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;Ajustes&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Dark mode</source>
        <translation>Modo oscuro</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Fuente</translation>
    </message>
    <message>
        <source>Serif</source>
        <translation>Con serifa</translation>
    </message>
    <message>
        <source>In the beginning God created the heavens and the earth.</source>
        <translation>En el principio creó Dios los cielos y la tierra.</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Editions&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Ediciones&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>Remove Selected Edition</source>
        <translation>Quitar la edición elegida</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Add Edition&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Añadir edición&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>Pick .db File</source>
        <translation>Elegir archivo .db</translation>
    </message>
    <message>
        <source>Download .db</source>
        <translation>Descargar .db</translation>
    </message>
    <message>
        <source>Download URL (.db)</source>
        <translation>Dirección de descarga (.db)</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>Obtener</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>%1
Language: %2</source>
        <translation>%1
Idioma: %2</translation>
    </message>
    <message>
        <source>Size %1</source>
        <translation>Tamaño %1</translation>
    </message>
    <message>
        <source>Remove Edition</source>
        <translation>Quitar edición</translation>
    </message>
    <message>
        <source>At least one edition must remain installed.</source>
        <translation>Debe quedar instalada al menos una edición.</translation>
    </message>
    <message>
        <source>Edition removed.</source>
        <translation>Edición quitada.</translation>
    </message>
    <message>
        <source>Pick edition database</source>
        <translation>Elegir base de datos de edición</translation>
    </message>
    <message>
        <source>SQLite databases (*.db);;All files (*)</source>
        <translation>Bases de datos SQLite (*.db);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>database</source>
        <translation>base de datos</translation>
    </message>
    <message>
        <source>%1 of %2 bytes</source>
        <translation>%1 de %2 bytes</translation>
    </message>
    <message>
        <source>Added: %1</source>
        <translation>Añadida: %1</translation>
    </message>
    <message>
        <source>Reading font</source>
        <translation>Letra de lectura</translation>
    </message>
    <message>
        <source>Font of the reading text</source>
        <translation>Tipo de letra del texto de lectura</translation>
    </message>
    <message>
        <source>Reading size</source>
        <translation>Tamaño de lectura</translation>
    </message>
    <message>
        <source>Preview of the reading font and size</source>
        <translation>Vista previa de la letra y el tamaño de lectura</translation>
    </message>
    <message>
        <source>Editions</source>
        <translation>Ediciones</translation>
    </message>
    <message>
        <source>Download address</source>
        <translation>Dirección de descarga</translation>
    </message>
    <message>
        <source>Address of an edition file; Enter downloads it</source>
        <translation>Dirección de un archivo de edición; Intro lo descarga</translation>
    </message>
    <message>
        <source>Download the edition at the address</source>
        <translation>Descargar la edición de esa dirección</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Progreso de la descarga</translation>
    </message>
    <message>
        <source>Stop the download</source>
        <translation>Detener la descarga</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descarga</translation>
    </message>
    <message>
        <source>Cancel the download?</source>
        <translation>¿Cancelar la descarga?</translation>
    </message>
    <message>
        <source>Headings</source>
        <translation>Títulos</translation>
    </message>
    <message>
        <source>Show the edition&apos;s headings above their verses</source>
        <translation>Mostrar los títulos de la edición sobre sus versículos</translation>
    </message>
    <message>
        <source>Footnotes</source>
        <translation>Notas al pie</translation>
    </message>
    <message>
        <source>Show footnote marks in the text</source>
        <translation>Mostrar las marcas de las notas en el texto</translation>
    </message>
    <message>
        <source>Cross-references</source>
        <translation>Referencias cruzadas</translation>
    </message>
    <message>
        <source>Show cross-reference marks in the text</source>
        <translation>Mostrar las marcas de las referencias cruzadas en el texto</translation>
    </message>
    <message>
        <source>Words of Christ in red</source>
        <translation>Palabras de Cristo en rojo</translation>
    </message>
    <message>
        <source>Show the words of Christ in red</source>
        <translation>Mostrar en rojo las palabras de Cristo</translation>
    </message>
    <message>
        <source>Added words in italics</source>
        <translation>Palabras añadidas en cursiva</translation>
    </message>
    <message>
        <source>Show translators&apos; additions in italics and the divine name in small capitals</source>
        <translation>Mostrar en cursiva lo que añadieron los traductores y en versalitas el nombre divino</translation>
    </message>
    <message>
        <source>Paragraphs</source>
        <translation>Párrafos</translation>
    </message>
    <message>
        <source>Let verses flow in the edition&apos;s paragraphs and poetry lines</source>
        <translation>Dejar fluir los versículos en los párrafos y los versos poéticos de la edición</translation>
    </message>
    <message>
        <source>Copy notes with a verse</source>
        <translation>Copiar las notas con el versículo</translation>
    </message>
    <message>
        <source>End a copied verse with its footnotes</source>
        <translation>Terminar el versículo copiado con sus notas al pie</translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>Lectura</translation>
    </message>
</context>
<context>
    <name>SpeechSettings</name>
    <message>
        <source>&lt;h3&gt;Reading Aloud&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Lectura en voz alta&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Voz</translation>
    </message>
    <message>
        <source>The voice that reads the text aloud</source>
        <translation>La voz que lee el texto en voz alta</translation>
    </message>
    <message>
        <source>The language&apos;s own voice</source>
        <translation>La voz propia del idioma</translation>
    </message>
    <message>
        <source>No voice here speaks %1, the language of the edition read. The voices of other languages are offered.</source>
        <translation>Aquí ninguna voz habla %1, el idioma de la edición leída. Se ofrecen las voces de otros idiomas.</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Velocidad</translation>
    </message>
    <message>
        <source>Reading speed</source>
        <translation>Velocidad de lectura</translation>
    </message>
    <message>
        <source>Slower to the left, faster to the right</source>
        <translation>Más lenta a la izquierda, más rápida a la derecha</translation>
    </message>
    <message>
        <source>Continue into the next chapter</source>
        <translation>Seguir con el capítulo siguiente</translation>
    </message>
    <message>
        <source>Voices for %1</source>
        <translation>Voces en %1</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Vira Vedad is already open with the data folder %1.</source>
        <translation>Vira Vedad ya está abierto con la carpeta de datos %1.</translation>
    </message>
    <message>
        <source>Vira Vedad is already open: its window was brought to the front.</source>
        <translation>Vira Vedad ya está abierto: su ventana se ha traído al frente.</translation>
    </message>
    <message>
        <source>The data folder %1 cannot be written to. You can read, but changes (the place, the settings, bookmarks) will not be saved. To keep them, copy the program&apos;s folder to a place you can write to, such as your home folder, and start it from there.</source>
        <translation>No se puede escribir en la carpeta de datos %1. Puede leer, pero los cambios (la posición, los ajustes, los marcadores) no se guardarán. Para conservarlos, copie la carpeta del programa a un lugar donde pueda escribir, como su carpeta personal, e inícielo desde allí.</translation>
    </message>
    <message>
        <source>Usage: %1 [Qt options]
Vira Vedad, a scripture reader: editions side by side, bookmarks and notes, search, reading aloud.

  -h, --help     show this help and exit
  --version      show the version and exit

Any other option goes to Qt (for example -platform, -style).
</source>
        <translation>Uso: %1 [opciones de Qt]
Vira Vedad, un lector de las Escrituras: ediciones lado a lado, marcadores y notas, búsqueda, lectura en voz alta.

  -h, --help     muestra esta ayuda y termina
  --version      muestra la versión y termina

Cualquier otra opción pasa a Qt (por ejemplo -platform, -style).
</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
    <message>
        <source>The data folder %1 cannot be written to. You can read, but changes (the place, the settings, bookmarks) will not be saved. To keep them, make that folder writable, or set XDG_DATA_HOME to a folder you can write to, and start again.</source>
        <translation>No se puede escribir en la carpeta de datos %1. Puede leer, pero los cambios (la posición, los ajustes, los marcadores) no se guardarán. Para conservarlos, haga que se pueda escribir en esa carpeta, o ponga en XDG_DATA_HOME una carpeta donde pueda escribir, y vuelva a iniciarlo.</translation>
    </message>
</context>
<context>
    <name>State</name>
    <message>
        <source>this computer</source>
        <translation>este equipo</translation>
    </message>
    <message>
        <source>The change cannot be saved: %1</source>
        <translation>No se puede guardar el cambio: %1</translation>
    </message>
    <message>
        <source>The bookmark cannot be saved: %1</source>
        <translation>No se puede guardar el marcador: %1</translation>
    </message>
    <message>
        <source>the data folder cannot be written to.</source>
        <translation>no se puede escribir en la carpeta de datos.</translation>
    </message>
    <message>
        <source>the disk is full.</source>
        <translation>el disco está lleno.</translation>
    </message>
    <message>
        <source>another program is using the working database.</source>
        <translation>otro programa está usando la base de datos de trabajo.</translation>
    </message>
    <message>
        <source>The Bible database has no editions.</source>
        <translation>La base de datos de la Biblia no tiene ediciones.</translation>
    </message>
</context>
</TS>
