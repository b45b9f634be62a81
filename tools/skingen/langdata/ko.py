INSTALL = {
    "select_language_text": "언어 선택 : ",
    "install_btn": "설치",
    "install_setting": "설치 설정",
    "license_link": "{f 1}{c #000000}다음 내용을 읽었으며 동의합니다:{/c}{/f} {f 1}{a}{u}{c @ACCENT@}@MAKER@ 사용권 계약{/c}{/u}{/a}{/f}",
    "browser_btn": "찾아보기",
    "space_need": "필요한 공간 : 2.3M",
    "space_free": "사용 가능한 공간 : %.1fGB",
    "install_label": "{f 4}{c #000000}설치 중입니다. 잠시 기다려 주세요...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} 완료{/c}{/f}",
    "install_path_text": "설치 위치 : ",
    "install_minbtn": "숨기기",
    "install_closebtn": "닫기",
    "finish_label": "@PRODUCT@이(가) 컴퓨터에 성공적으로 설치되었습니다!",
    "start_app": "시작",
    "agree_improvement": "사용자 환경 개선 프로그램 참여",
    "extra_text": "설치하는 동안 최신 버전의 @PRODUCT@이(가) 다운로드됩니다.",
    "text_fail_retry": "{f 18}설치하지 못했습니다. 다시 시도해 주세요.{/f}",
    "retry_btn": "다시 시도",
    "text_fail_advice": "{f 19}{c #555555}프로그램을 설치하지 못했습니다. 다시 설치하거나 {/c}{/f}{f 19}{a}{u}{c @ACCENT@}설치 패키지 파일{/c}{/u}{/a}{/f}{f 19}{c #555555}을 직접 다운로드하여 설치해 주세요.{/c}{/f}",
    "anima_text_1": "클릭 한 번으로 디스크 공간 확보: 불필요한 파일, 캐시, 중복 파일을 @NAME@에서 안전하게 찾아 줍니다.",
    "anima_text_2": "시작 프로그램을 관리하여 PC 속도를 높이고 Windows를 쾌적하게 유지하세요.",
    "anima_text_3": "검색 기록과 활동 흔적을 안전하게 지워 개인 정보를 보호하세요.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "프로그램 설치가 끝나면 바탕 화면의 @PRODUCT@ 바로 가기를 클릭하여 프로그램을 실행하세요.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@이(가) 이미 컴퓨터에 설치되어 있습니다.{/c}{/f}",
    "ReplaceQueText": "바꾸시겠습니까?",
    "CancelDesText": "{f 1}@PRODUCT@ 설치를 취소하시겠습니까?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@이(가) 실행 중입니다. 다시 설치하려면 먼저 프로그램을 종료하세요!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}설치 폴더를 만들 수 없습니다. 다른 폴더를 선택하세요.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "예",
    "NoText": "아니요",
    "ReplaceText": "바꾸기",
    "CancelText": "취소",
    "InstallRunTimeOutDesText": "{f 1}설치 시간이 너무 오래 걸립니다. 다시 설치해 주세요.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}MD5 확인에 실패했습니다. 다시 설치해 주세요.{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}서버에 연결하지 못했습니다. 다시 설치해 주세요.{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}네트워크에 연결되어 있지 않습니다. 네트워크를 확인한 후 다시 설치해 주세요.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}다운로드가 중단되었습니다. 네트워크가 제대로 연결되어 있는지 확인하세요.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "확인",
    "NoEnoughSpaceDesText": "{f 1}디스크 공간이 부족합니다! 저장 경로를 변경하세요.{/c}{/f}",
    "OkButtonText": "확인",
}

LICENSE = """\
# @PRODUCT@ 최종 사용자 사용권 계약

@PRODUCT@(이하 "소프트웨어")를 설치하거나 사용하기 전에 이 계약을 주의 깊게 읽어 주십시오. 소프트웨어를 설치하거나 사용하면 이 계약에 구속되는 데 동의하는 것입니다. 동의하지 않는 경우 소프트웨어를 설치하거나 사용하지 마십시오.

# 1. 사용권 부여
@COMPANY@(이하 "@MAKER@")는 이 계약의 조건에 따라 귀하가 소유하거나 관리하는 컴퓨터에 소프트웨어를 설치하고 사용할 수 있는 개인적이고 비독점적이며 양도할 수 없는 사용권을 귀하에게 부여합니다.

# 2. 제한 사항
귀하는 소프트웨어를 판매, 대여, 임대하거나 재사용권을 부여할 수 없으며, 관련 법률이 명시적으로 허용하는 경우를 제외하고 소프트웨어를 수정, 리버스 엔지니어링, 디컴파일 또는 디스어셈블할 수 없고, 소프트웨어에서 저작권 고지나 기타 고지를 제거할 수 없습니다.

# 3. 업데이트
소프트웨어는 기능과 보호를 최신 상태로 유지하기 위해 업데이트를 확인하고 다운로드할 수 있습니다. 업데이트에 별도의 조건이 첨부되지 않는 한 업데이트에도 이 계약이 적용됩니다.

# 4. 개인 정보
소프트웨어는 제품 개선을 위해 Windows 버전, 인터페이스 언어, 설치 결과와 같은 익명의 기술 정보를 전송합니다. 사용자 환경 개선 프로그램에 참여하면 익명의 사용 통계도 함께 전송됩니다. 귀하의 개인 파일은 절대 수집되지 않습니다.

# 5. 소유권
소프트웨어는 판매되는 것이 아니라 사용권이 부여되는 것입니다. 소프트웨어에 대한 모든 지적 재산권을 포함한 모든 권리, 소유권 및 이익은 @MAKER@ 및 그 사용권 허여자에게 있습니다.

# 6. 보증의 부인
소프트웨어는 "있는 그대로" 제공되며, 상품성, 특정 목적에의 적합성 및 비침해에 대한 보증을 포함하여 명시적이든 묵시적이든 어떠한 종류의 보증도 제공되지 않습니다.

# 7. 책임의 제한
법률이 허용하는 최대 범위 내에서, @MAKER@는 소프트웨어의 사용 또는 사용 불능으로 인해 발생하는 간접적, 부수적, 특별 또는 결과적 손해나 데이터 또는 이익의 손실에 대해 책임을 지지 않습니다.

# 8. 계약 해지
이 계약은 해지될 때까지 유효합니다. 귀하가 이 계약의 조건을 위반하면 계약은 자동으로 종료됩니다. 이 경우 귀하는 소프트웨어를 제거하고 모든 사본을 폐기해야 합니다.

# 9. 준거법
이 계약은 법률 충돌 원칙과 관계없이 @MAKER@의 등록 사무소가 있는 국가의 법률에 따라 규율됩니다.

\u00a9 @COMPANY@. All rights reserved.
"""
