INSTALL = {
    "select_language_text": "Pilih Bahasa : ",
    "install_btn": "Instal",
    "install_setting": "Pengaturan Instalasi",
    "license_link": "{f 1}{c #000000}Saya telah membaca dan menyetujui{/c}{/f} {f 1}{a}{u}{c @ACCENT@}Perjanjian Lisensi @MAKER@{/c}{/u}{/a}{/f}",
    "browser_btn": "Telusuri",
    "space_need": "Ruang yang dibutuhkan : 2.3M",
    "space_free": "Ruang yang tersedia : %.1fGB",
    "install_label": "{f 4}{c #000000}Sedang menginstal, harap tunggu...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} selesai.{/c}{/f}",
    "install_path_text": "Instal ke : ",
    "install_minbtn": "Sembunyikan",
    "install_closebtn": "Tutup",
    "finish_label": "@PRODUCT@ berhasil diinstal di komputer Anda!",
    "start_app": "Mulai",
    "agree_improvement": "Ikuti Program Peningkatan Pengalaman Pengguna",
    "extra_text": "Versi terbaru @PRODUCT@ akan diunduh selama instalasi.",
    "text_fail_retry": "{f 18}Instalasi gagal, silakan coba lagi.{/f}",
    "retry_btn": "Coba lagi",
    "text_fail_advice": "{f 19}{c #555555}Instalasi program gagal. Anda dapat mencoba menginstalnya kembali, atau langsung mengunduh {/c}{/f}{f 19}{a}{u}{c @ACCENT@}file paket instalasi{/c}{/u}{/a}{/f}{f 19}{c #555555} lalu menginstalnya.{/c}{/f}",
    "anima_text_1": "Kosongkan ruang disk dengan satu klik: @NAME@ menemukan file sampah, cache, dan duplikat dengan aman.",
    "anima_text_2": "Percepat PC Anda dengan mengatur program startup agar Windows tetap berjalan lancar.",
    "anima_text_3": "Lindungi privasi Anda dengan menghapus jejak penjelajahan dan riwayat aktivitas secara aman.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Setelah program terinstal, klik pintasan @PRODUCT@ di desktop untuk menjalankan program.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ sudah terinstal di komputer Anda.{/c}{/f}",
    "ReplaceQueText": "Apakah Anda ingin menggantinya?",
    "CancelDesText": "{f 1}Apakah Anda yakin ingin membatalkan instalasi @PRODUCT@?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ sedang berjalan. Jika ingin menginstalnya ulang, tutup program terlebih dahulu!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Folder instalasi tidak dapat dibuat. Silakan pilih folder lain.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Ya",
    "NoText": "Tidak",
    "ReplaceText": "Ganti",
    "CancelText": "Batal",
    "InstallRunTimeOutDesText": "{f 1}Instalasi memakan waktu terlalu lama. Silakan instal ulang.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Verifikasi MD5 gagal, silakan instal ulang{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Gagal terhubung ke server, silakan instal ulang{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Tidak ada koneksi jaringan. Periksa jaringan Anda, lalu instal ulang.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Unduhan Anda terputus. Periksa apakah jaringan tersambung dengan benar.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Konfirmasi",
    "NoEnoughSpaceDesText": "{f 1}Ruang disk tidak cukup! Silakan ubah lokasi penyimpanan.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Perjanjian Lisensi Pengguna Akhir @PRODUCT@

Bacalah perjanjian ini dengan saksama sebelum Anda menginstal atau menggunakan @PRODUCT@ ("Perangkat Lunak"). Dengan menginstal atau menggunakan Perangkat Lunak, Anda setuju untuk terikat oleh perjanjian ini. Jika Anda tidak setuju, jangan menginstal atau menggunakan Perangkat Lunak.

# 1. Pemberian lisensi
@COMPANY@ ("@MAKER@") memberi Anda lisensi pribadi, noneksklusif, dan tidak dapat dialihkan untuk menginstal dan menggunakan Perangkat Lunak di komputer yang Anda miliki atau kendalikan, sesuai dengan ketentuan perjanjian ini.

# 2. Batasan
Anda tidak boleh menjual, menyewakan, meminjamkan, atau mensublisensikan Perangkat Lunak; mengubah, merekayasa balik, mendekompilasi, atau membongkarnya, kecuali sejauh diizinkan secara tegas oleh hukum yang berlaku; atau menghapus pemberitahuan hak cipta maupun pemberitahuan lainnya dari Perangkat Lunak.

# 3. Pembaruan
Perangkat Lunak dapat memeriksa dan mengunduh pembaruan agar fitur dan perlindungannya tetap mutakhir. Pembaruan tunduk pada perjanjian ini, kecuali jika disertai ketentuannya sendiri.

# 4. Privasi
Perangkat Lunak mengirimkan informasi teknis anonim, seperti versi Windows, bahasa antarmuka, dan hasil instalasi, untuk membantu kami meningkatkan produk kami. Jika Anda mengikuti Program Peningkatan Pengalaman Pengguna, statistik penggunaan anonim juga akan dikirim. File pribadi Anda tidak pernah dikumpulkan.

# 5. Kepemilikan
Perangkat Lunak dilisensikan, bukan dijual. @MAKER@ dan pemberi lisensinya memegang semua hak, kepemilikan, dan kepentingan atas Perangkat Lunak, termasuk semua hak kekayaan intelektual.

# 6. Tanpa jaminan
Perangkat Lunak disediakan "sebagaimana adanya", tanpa jaminan apa pun, baik tersurat maupun tersirat, termasuk jaminan kelayakan untuk diperdagangkan, kesesuaian untuk tujuan tertentu, dan nonpelanggaran.

# 7. Batasan tanggung jawab
Sejauh diizinkan oleh hukum, @MAKER@ tidak bertanggung jawab atas kerugian tidak langsung, insidental, khusus, atau konsekuensial, maupun atas hilangnya data atau keuntungan, yang timbul dari penggunaan atau ketidakmampuan menggunakan Perangkat Lunak.

# 8. Pengakhiran
Perjanjian ini berlaku hingga diakhiri. Perjanjian ini berakhir secara otomatis jika Anda melanggar salah satu ketentuannya. Anda kemudian wajib menghapus instalasi Perangkat Lunak dan memusnahkan semua salinannya.

# 9. Hukum yang berlaku
Perjanjian ini diatur oleh hukum negara tempat @MAKER@ memiliki kantor terdaftarnya, tanpa memperhatikan ketentuan pilihan hukumnya.

\u00a9 @COMPANY@. Hak cipta dilindungi undang-undang.
"""
