INSTALL = {
    "select_language_text": "Seleccionar idioma : ",
    "install_btn": "Instalar",
    "install_setting": "Opciones de instalación",
    "license_link": "{f 1}{c #000000}He leído y acepto el{/c}{/f} {f 1}{a}{u}{c @ACCENT@}Acuerdo de licencia de @MAKER@{/c}{/u}{/a}{/f}",
    "browser_btn": "Examinar",
    "space_need": "Espacio necesario : 2.3M",
    "space_free": "Espacio disponible : %.1fGB",
    "install_label": "{f 4}{c #000000}Instalando, espere por favor...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} completado.{/c}{/f}",
    "install_path_text": "Instalar en : ",
    "install_minbtn": "Ocultar",
    "install_closebtn": "Cerrar",
    "finish_label": "¡@PRODUCT@ se ha instalado correctamente en su equipo!",
    "start_app": "Iniciar",
    "agree_improvement": "Participar en el Programa de mejora de la experiencia del usuario",
    "extra_text": "Durante la instalación se descargará la versión más reciente de @PRODUCT@.",
    "text_fail_retry": "{f 18}La instalación ha fallado. Inténtelo de nuevo.{/f}",
    "retry_btn": "Reintentar",
    "text_fail_advice": "{f 19}{c #555555}No se ha podido instalar el programa. Puede volver a intentarlo o descargar directamente el {/c}{/f}{f 19}{a}{u}{c @ACCENT@}paquete de instalación{/c}{/u}{/a}{/f}{f 19}{c #555555} e instalarlo.{/c}{/f}",
    "anima_text_1": "Libere espacio en disco con un clic: @NAME@ encuentra de forma segura archivos basura, cachés y duplicados.",
    "anima_text_2": "Acelere su PC controlando los programas de inicio para que Windows funcione con fluidez.",
    "anima_text_3": "Proteja su privacidad borrando de forma segura el rastro de navegación y el historial de actividad.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Una vez instalado el programa, haga clic en el acceso directo de @PRODUCT@ del escritorio para iniciarlo.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ ya está instalado en su equipo.{/c}{/f}",
    "ReplaceQueText": "¿Desea reemplazarlo?",
    "CancelDesText": "{f 1}¿Seguro que desea cancelar la instalación de @PRODUCT@?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ se está ejecutando. Si desea reinstalarlo, ciérrelo primero.{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}No se puede crear la carpeta de instalación. Elija otra carpeta.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Sí",
    "NoText": "No",
    "ReplaceText": "Reemplazar",
    "CancelText": "Cancelar",
    "InstallRunTimeOutDesText": "{f 1}La instalación está tardando demasiado. Vuelva a instalarlo.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Error al verificar el MD5. Vuelva a instalarlo.{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}No se ha podido conectar con el servidor. Vuelva a instalarlo.{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}No hay conexión de red. Compruebe la red y vuelva a instalarlo.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}La descarga se ha interrumpido. Compruebe que la red está conectada correctamente.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Aceptar",
    "NoEnoughSpaceDesText": "{f 1}¡No hay suficiente espacio en disco! Cambie la ruta de almacenamiento.{/c}{/f}",
    "OkButtonText": "Aceptar",
}

LICENSE = """\
# Acuerdo de licencia de usuario final de @PRODUCT@

Lea atentamente este acuerdo antes de instalar o utilizar @PRODUCT@ (el «Software»). Al instalar o utilizar el Software, usted acepta quedar vinculado por este acuerdo. Si no está de acuerdo, no instale ni utilice el Software.

# 1. Concesión de licencia
@COMPANY@ («@MAKER@») le concede una licencia personal, no exclusiva e intransferible para instalar y utilizar el Software en los equipos de su propiedad o bajo su control, con sujeción a los términos de este acuerdo.

# 2. Restricciones
No puede vender, alquilar, arrendar ni sublicenciar el Software; modificarlo, aplicarle ingeniería inversa, descompilarlo ni desensamblarlo, salvo en la medida en que la legislación aplicable lo permita expresamente; ni eliminar del Software los avisos de copyright u otros avisos.

# 3. Actualizaciones
El Software puede buscar y descargar actualizaciones para mantener al día sus funciones y su protección. Las actualizaciones se rigen por este acuerdo, salvo que vayan acompañadas de sus propios términos.

# 4. Privacidad
El Software envía información técnica anónima, como la versión de Windows, el idioma de la interfaz y el resultado de la instalación, para ayudarnos a mejorar nuestros productos. Si participa en el Programa de mejora de la experiencia del usuario, también se envían estadísticas de uso anónimas. Nunca se recopilan sus archivos personales.

# 5. Propiedad
El Software se concede bajo licencia, no se vende. @MAKER@ y sus licenciantes conservan todos los derechos, títulos e intereses sobre el Software, incluidos todos los derechos de propiedad intelectual.

# 6. Ausencia de garantía
El Software se proporciona «tal cual», sin garantía de ningún tipo, expresa o implícita, incluidas las garantías de comerciabilidad, idoneidad para un fin determinado y no infracción.

# 7. Limitación de responsabilidad
En la máxima medida permitida por la ley, @MAKER@ no será responsable de ningún daño indirecto, incidental, especial o consecuente, ni de ninguna pérdida de datos o de beneficios, derivados del uso o de la imposibilidad de usar el Software.

# 8. Rescisión
Este acuerdo estará vigente hasta que se rescinda. Finalizará automáticamente si usted incumple cualquiera de sus términos. En ese caso, deberá desinstalar el Software y destruir todas sus copias.

# 9. Legislación aplicable
Este acuerdo se rige por las leyes del país en el que @MAKER@ tiene su domicilio social, sin tener en cuenta sus normas sobre conflictos de leyes.

\u00a9 @COMPANY@. Todos los derechos reservados.
"""
